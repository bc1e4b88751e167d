// The device's own addresses: the public one from a lookup service, the local ones from its
// interfaces. The public address is kept per device (the process-wide state of one game copy).
#include <algorithm>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/IpAddress.h"
#include "matchmaking/Matchmaker.h"

namespace Pairwell {

namespace {

struct ExternalAddress {
    std::optional<std::string> value;
};

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

std::string WithScheme(const std::string& source) {
    return source.find("://") == std::string::npos ? "https://" + source : source;
}

}  // namespace

const std::optional<std::string>& Matchmaker::externalIP() { return Engine::Device::Current().Local<ExternalAddress>().value; }

Engine::Routine Matchmaker::FetchExternalIP(std::string source) {
    if (source.empty()) {
        Engine::LogInfo("Failed fetching IP. Response: ");
        Engine::LogInfo("No external address lookup service is configured (externalIPSource).");
        co_return;
    }
    const std::string url = WithScheme(source);
    auto request = Engine::HttpRequest::Get(url, {.noProxy = Engine::IsLoopbackUrl(url)});
    Engine::WaitUntil finished{[&request] { return request->Poll(); }};
    co_await finished;
    const std::string body = request->body();
    try {
        if (!request->succeeded()) throw std::runtime_error(request->error());
        if (request->status() < 200 || request->status() > 299)
            throw std::runtime_error("HTTP status " + std::to_string(request->status()));
        const auto address = Engine::CanonicalIpAddress(Trimmed(body));
        if (!address) throw std::runtime_error("The answer is not an IP address.");
        Engine::Device::Current().Local<ExternalAddress>().value = *address;
    } catch (const std::exception& e) {
        // the body is shown as it came, up to a length a log line can carry
        Engine::LogInfo("Failed fetching IP. Response: " + (body.size() > 1024 ? body.substr(0, 1024) + "..." : body));
        Engine::LogInfo(e.what());
    }
}

std::string Matchmaker::PickCorrectAddressToConnectTo(const std::string& hostExternalIP, const std::string& hostInternalIP) {
    const auto& own = externalIP();
    if (!own || *own != hostExternalIP || hostInternalIP.empty()) return hostExternalIP;
    // behind the same public address: the host is this device or on its network
    if (hostInternalIP == GetLocalAddress(Engine::AddressFamily::IPv4)) return "127.0.0.1";
    return hostInternalIP;
}

std::string Matchmaker::GetLocalAddress(Engine::AddressFamily family) {
    try {
        return Trimmed(Engine::FirstLocalAddress(family));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace Pairwell
