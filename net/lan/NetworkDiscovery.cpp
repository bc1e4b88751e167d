#include "net/lan/NetworkDiscovery.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/io/IpAddress.h"
#include "engine/io/NetworkInterfaces.h"
#include "engine/net/NetworkManager.h"
#include "net/MatchSession.h"

namespace Ruckmoor {

namespace {
// Answers: a searcher asks every 2 s, so a short burst and then one a second serve any device;
// the total bounds what many senders, forged ones included, can draw from a host.
constexpr SenderRateLimit::Limits kAnswerLimits{
    .perSenderBurst = 3, .perSenderPerSecond = 1, .totalBurst = 32, .totalPerSecond = 16, .maxSenders = 256};
// Refused datagrams: the first few of each sender are logged, the rest only counted.
constexpr SenderRateLimit::Limits kRefusalLogLimits{
    .perSenderBurst = 3, .perSenderPerSecond = 0.2, .totalBurst = 10, .totalPerSecond = 1, .maxSenders = 64};
// Longer than any datagram of ours (at most 275 bytes); anything longer arrives cut and is refused.
constexpr size_t kMaxDatagram = 512;

constexpr const char* kNotInClientMode =
    "Cannot send client broadcast while not running in client mode. Call StartClient first.";

std::string Endpoint(const std::string& address, uint16_t port) { return address + ":" + std::to_string(port); }

std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}
}  // namespace

NetworkDiscovery::NetworkDiscovery() : answerLimit_(kAnswerLimits), refusalLogLimit_(kRefusalLogLimits) {}

void NetworkDiscovery::Awake() {
    const Engine::Settings& settings = device().settings;
    if (settings.Has("lan.port")) {
        const int port = settings.GetInt("lan.port", m_Port);
        if (port < 0 || port > 65535)
            Engine::LogError("Config: lan.port must be a port number; using " + std::to_string(m_Port));
        else
            m_Port = static_cast<uint16_t>(port);
    }
    if (settings.Has("lan.applicationId")) {
        if (const auto id = ParseInt64(settings.GetString("lan.applicationId")))
            m_UniqueApplicationId = *id;
        else
            Engine::LogError("Config: lan.applicationId must be a 64-bit integer; the scene's value is used");
    }
    // a scene loaded while no session runs ends the discovery that belonged to the last one
    sceneLoadedSub_ = device().scenes.sceneLoaded.Subscribe([this](Engine::Scene&) {
        const auto* net = device().FindService<Engine::NetworkManager>();
        if (running_ && (!net || !net->IsListening())) StopDiscovery();
    });
}

void NetworkDiscovery::OnDestroy() {
    device().scenes.sceneLoaded.Unsubscribe(sceneLoadedSub_);
    StopDiscovery();
}

MatchSession* NetworkDiscovery::Session() const { return gameObject().GetComponent<MatchSession>(); }

double NetworkDiscovery::Now() const { return device().time.realtimeSinceStartup; }

void NetworkDiscovery::StartDiscovery(bool isServer) {
    StopDiscovery();
    server_ = isServer;
    client_ = !isServer;
    Engine::UdpSocketOptions options;
    options.bindAddress = device().settings.GetString("lan.listenAddress", "0.0.0.0");
    options.port = isServer ? m_Port : 0;
    options.broadcast = true;
    options.multicastLoopback = false;
    options.maxDatagram = kMaxDatagram;
    try {
        socket_.Open(options);
    } catch (...) {
        server_ = client_ = false;
        throw;
    }
    if (!isServer) {
        searched_ = true;
        joinStarted_ = false;
    }
    running_ = true;
    Engine::LogInfo(std::string("LAN discovery: ") + (isServer ? "listening for broadcasts on port " : "searching from port ") +
                    std::to_string(socket_.localPort()));
}

void NetworkDiscovery::StopDiscovery() {
    client_ = running_ = server_ = false;
    announcedHosting_ = false;
    if (socket_.isOpen()) {
        FinishSends();  // what has gone out still counts
        socket_.Close();
    }
    sends_.clear();
}

std::vector<std::string> NetworkDiscovery::BroadcastAddresses() const {
    const std::string setting = device().settings.GetString("lan.broadcastAddress");
    if (setting.empty()) return Engine::DirectedBroadcastAddresses();
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= setting.size()) {
        const size_t comma = std::min(setting.find(',', start), setting.size());
        const std::string entry = Trim(setting.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty()) continue;
        const auto address = Engine::CanonicalIpAddress(entry);
        if (!address || address->find(':') != std::string::npos)
            Engine::LogError("Config: lan.broadcastAddress entry \"" + entry + "\" is not an IPv4 address; skipped");
        else
            out.push_back(*address);
    }
    return out;
}

void NetworkDiscovery::ClientBroadcast(const DiscoveryBroadcastData&) {
    if (!running_ || !client_) throw std::logic_error(kNotInClientMode);
    const Engine::Bytes datagram = EncodeBroadcast(m_UniqueApplicationId);
    const std::vector<std::string> addresses = BroadcastAddresses();
    if (addresses.empty())
        Engine::LogError("LAN discovery: no interface with a broadcast address is up and lan.broadcastAddress is not set");
    for (const std::string& address : addresses) {
        try {
            sends_.push_back({socket_.BeginSendTo(address, m_Port, datagram), Endpoint(address, m_Port), false});
        } catch (const std::exception& e) {
            Engine::LogError("LAN discovery: cannot broadcast to " + Endpoint(address, m_Port) + ": " + e.what());
        }
    }
}

void NetworkDiscovery::Update() {
    if (running_) {
        for (const Engine::UdpDatagram& datagram : socket_.Receive()) {
            if (!running_) break;  // a step may have ended the discovery
            try {
                server_ ? HostReceiveStep(datagram) : SearchReceiveStep(datagram);
            } catch (const std::exception& e) {
                Engine::LogWarning("LAN discovery: the datagram from " + Endpoint(datagram.sender, datagram.senderPort) +
                                   " was not handled: " + e.what());
            }
        }
        FinishSends();
    }
    AnnounceHosting();
    NoteEntry();
}

void NetworkDiscovery::HostReceiveStep(const Engine::UdpDatagram& datagram) {
    const DatagramFault fault = DecodeBroadcast(datagram.bytes, m_UniqueApplicationId);
    if (fault != DatagramFault::None) return Refuse(datagram, fault);
    const std::optional<DiscoveryResponseData> response = ProcessBroadcast(datagram, DiscoveryBroadcastData{});
    if (!response || !answerLimit_.Allow(datagram.sender, Now())) return;
    sends_.push_back({socket_.BeginSendTo(datagram.sender, datagram.senderPort, EncodeResponse(m_UniqueApplicationId, *response)),
                      Endpoint(datagram.sender, datagram.senderPort), true});
}

std::optional<DiscoveryResponseData> NetworkDiscovery::ProcessBroadcast(const Engine::UdpDatagram& sender,
                                                                        const DiscoveryBroadcastData&) {
    const MatchSession* session = Session();
    if (!session) throw std::runtime_error("there is no session manager to answer for");
    // before the transport listens there is nothing to join; the searcher asks again
    const std::optional<uint16_t> port = session->HostingPort();
    if (!port) return std::nullopt;
    // the address the broadcast came in on is one the sender can reach, unlike what the host
    // name may resolve to (often a loopback address)
    if (sender.arrivalAddress.empty()) throw std::runtime_error("no IPv4 address to answer with");
    return DiscoveryResponseData{sender.arrivalAddress, *port, session->StoredGameModeName()};
}

void NetworkDiscovery::SearchReceiveStep(const Engine::UdpDatagram& datagram) {
    DiscoveryResponseData response;
    const DatagramFault fault = DecodeResponse(datagram.bytes, m_UniqueApplicationId, response);
    if (fault != DatagramFault::None) return Refuse(datagram, fault);
    ResponseReceived(datagram, response);
}

void NetworkDiscovery::ResponseReceived(const Engine::UdpDatagram& sender, const DiscoveryResponseData& response) {
    Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    if (!net) throw std::runtime_error("this device has no network session");
    // connecting or connected: a second quick answer must not start a second client
    if (joinStarted_ || net->IsListening()) return;
    MatchSession* session = Session();
    if (!session) throw std::runtime_error("there is no session manager to join with");
    if (response.GameMode != session->StoredGameModeName()) {
        Engine::LogInfo("LAN discovery: " + Endpoint(sender.sender, response.ConnectPort) + " hosts a " +
                        response.GameMode + " match; not ours");
        return;
    }
    net->connectionData = session->EncodedJoinMessage();
    // the datagram's own source is reachable by definition; the address inside is only the host's word
    Engine::LogInfo("LAN discovery: joining the " + response.GameMode + " match at " +
                    Endpoint(sender.sender, response.ConnectPort));
    joinStarted_ = true;
    join_ = MatchEntry{"discovered", sender.sender, response.ConnectPort};
    if (!session->JoinMatchAt(sender.sender, response.ConnectPort)) joinStarted_ = false;  // a later answer may serve
}

void NetworkDiscovery::Refuse(const Engine::UdpDatagram& datagram, DatagramFault fault) {
    ++counters_.datagramsRefused;
    if (IsQuietFault(fault) || !refusalLogLimit_.Allow(datagram.sender, Now())) return;
    Engine::LogWarning("LAN discovery: refused a datagram of " + std::to_string(datagram.bytes.size()) + " bytes from " +
                       Endpoint(datagram.sender, datagram.senderPort) + ": " + DescribeFault(fault));
}

void NetworkDiscovery::FinishSends() {
    socket_.Poll();
    std::erase_if(sends_, [this](const PendingSend& send) {
        if (!send.operation->done) return false;
        if (!send.operation->error) {
            ++(send.answer ? counters_.answersSent : counters_.broadcastsSent);
        } else if (send.answer) {
            Engine::LogWarning("LAN discovery: the answer to " + send.target + " failed: " + send.operation->error.message());
        } else {
            Engine::LogError("LAN discovery: the broadcast to " + send.target + " failed: " + send.operation->error.message());
        }
        return true;
    });
}

void NetworkDiscovery::AnnounceHosting() {
    const MatchSession* session = server_ ? Session() : nullptr;
    const std::optional<uint16_t> port = session ? session->HostingPort() : std::nullopt;
    if (port && !announcedHosting_)
        Engine::LogInfo("LAN discovery: answering broadcasts for the " + session->StoredGameModeName() +
                        " match on port " + std::to_string(*port));
    announcedHosting_ = port.has_value();
}

void NetworkDiscovery::NoteEntry() {
    if (entry_ || !searched_) return;
    const auto* net = device().FindService<Engine::NetworkManager>();
    const MatchSession* session = Session();
    if (!net || !session) return;
    if (net->IsServer()) {
        if (const auto port = session->HostingPort())
            entry_ = MatchEntry{"hosted", Engine::FirstReachableAddress(Engine::AddressFamily::IPv4), *port};
    } else if (joinStarted_ && net->IsConnectedClient()) {
        entry_ = join_;
    }
}

nlohmann::json NetworkDiscovery::Report() const {
    nlohmann::json report = NetworkReport("LAN", entry_);
    report["broadcastsSent"] = counters_.broadcastsSent;
    report["answersSent"] = counters_.answersSent;
    report["datagramsRefused"] = counters_.datagramsRefused;
    return report;
}

void NetworkDiscovery::RegisterComponent() {
    Engine::ComponentFactory::Register("NetworkDiscovery", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                              Engine::SceneLoadContext&) {
        const int port = Engine::ReadInt(j, "m_Port", kDefaultPort);
        if (port < 0 || port > 65535) throw Engine::SceneFileError("field \"m_Port\" must be a port number");
        int64_t id = 0;
        if (auto it = j.find("m_UniqueApplicationId"); it != j.end()) {
            if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX))
                throw Engine::SceneFileError("field \"m_UniqueApplicationId\" must be a 64-bit signed integer");
            id = it->get<int64_t>();
        }
        auto& discovery = obj.AddComponent<NetworkDiscovery>();
        discovery.m_Port = static_cast<uint16_t>(port);
        discovery.m_UniqueApplicationId = id;
    });
}

}  // namespace Ruckmoor
