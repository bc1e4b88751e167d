#include "net/registry/BackupRegistry.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/io/HttpRequest.h"
#include "net/registry/RegistrySoap.h"

namespace Ruckmoor {

namespace {
constexpr const char* kTag = "Backup registry: ";

struct CountWhileAlive {
    int& count;
    explicit CountWhileAlive(int& c) : count(c) { ++count; }
    ~CountWhileAlive() { --count; }
};
}  // namespace

void BackupRegistry::MarkSecrets(Engine::Settings& settings) { settings.MarkSecret(kPasswordSetting); }

void BackupRegistry::Configure(const Engine::Settings& settings) {
    endpoint_ = settings.GetString(kEndpointSetting);
    namespace_ = settings.GetString(kNamespaceSetting, kDefaultNamespace);
    password_ = settings.GetString(kPasswordSetting, kDefaultPassword);
}

Engine::Routine BackupRegistry::GetAMatch() {
    if (endpoint_.empty() && !loggedNoEndpoint_) {
        loggedNoEndpoint_ = true;
        Engine::LogInfo(std::string(kTag) + "no registryEndpoint is configured; there is no backup host");
    }
    CountWhileAlive fetching(fetchesInFlight_);
    co_await WaitForRequest(RegistrySoap::FetchRequest(namespace_, password_));
}

Engine::Routine BackupRegistry::PostAMatch() {
    return WaitForRequest(RegistrySoap::PublishRequest(
        namespace_, session_.currentIP + ":" + std::to_string(session_.currentPort), password_));
}

Engine::Routine BackupRegistry::WaitForRequest(std::string request) {
    if (endpoint_.empty()) co_return;
    auto http = Engine::HttpRequest::Post(endpoint_, std::move(request),
                                          {.headers = {"content-type: text/xml; charset=utf-8"},
                                           .noProxy = Engine::IsLoopbackUrl(endpoint_),
                                           .timeoutSeconds = kTimeoutSeconds});
    Engine::WaitUntil finished{[&http] { return http->Poll(); }};
    co_await finished;
    if (!http->succeeded()) {
        Engine::LogInfo(kTag + http->error());
        co_return;
    }
    if (http->status() < 200 || http->status() > 299) {
        const auto fault = RegistrySoap::ReadFaultString(http->body());
        const std::string status = "HTTP " + std::to_string(http->status());
        Engine::LogInfo(kTag + status + (fault ? ": " + Engine::Printable(*fault) : ""));
        co_return;
    }
    ReadAnswer(http->body());
}

void BackupRegistry::ReadAnswer(const std::string& body) {
    std::optional<std::string> result;
    try {
        result = RegistrySoap::ReadFetchResult(body);
    } catch (const RegistrySoap::AnswerError& e) {
        Engine::LogInfo(kTag + std::string(e.what()));
        return;
    }
    if (!result || result->empty()) return;  // a publish's answer, or nothing published
    const auto host = RegistrySoap::ReadBackupHost(*result);
    if (!host) {
        Engine::LogInfo(kTag + ("the published entry " + Engine::Printable(*result)) + " names no host and port");
        return;
    }
    session_.BackUpIP = host->host;
    session_.BackUpPort = std::to_string(host->port);
}

}  // namespace Ruckmoor
