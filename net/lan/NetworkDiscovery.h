#pragma once
// LAN discovery by UDP broadcast. In search mode this device broadcasts and joins the first host
// of its own game mode that answers; in host mode it answers every broadcast with the address,
// port and game mode under which it can be joined, once its session transport listens. It sits
// on the session manager's object and reaches the game only through MatchSession.
//
// Settings, over the scene's values: "lan.port", "lan.applicationId", "lan.broadcastAddress"
// (comma-separated IPv4 addresses; default: the directed broadcast address of every interface
// that is up) and "lan.listenAddress" (where host mode binds; default 0.0.0.0).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/io/UdpSocket.h"
#include "net/NetworkReport.h"
#include "net/lan/DiscoveryDatagram.h"
#include "net/lan/SenderRateLimit.h"

namespace Ruckmoor {

class MatchSession;

struct DiscoveryCounters {
    uint64_t broadcastsSent = 0;    ///< broadcast datagrams the system took
    uint64_t answersSent = 0;       ///< responses the system took
    uint64_t datagramsRefused = 0;  ///< received and dropped: foreign, of the wrong type or malformed
};

class NetworkDiscovery : public Engine::Component {
public:
    static constexpr uint16_t kDefaultPort = 47777;
    NetworkDiscovery();

    uint16_t m_Port = kDefaultPort;      ///< where hosts listen and searchers broadcast; 0: any (tests)
    int64_t m_UniqueApplicationId = 0;   ///< every device of this game holds the same value

    bool IsRunning() const { return running_; }
    bool IsServer() const { return server_; }
    bool IsClient() const { return client_; }

    /// Host mode; throws SocketError when the port cannot be bound.
    void StartAsServer() { StartDiscovery(true); }
    /// Search mode; throws SocketError when no socket can be opened.
    void StartAsClient() { StartDiscovery(false); }
    void StopDiscovery();
    /// Sends one broadcast to every broadcast address; throws std::logic_error outside search mode.
    void ClientBroadcast(const DiscoveryBroadcastData& data);

    /// The port host mode is bound to (m_Port unless that was 0); 0 while stopped.
    uint16_t boundPort() const { return socket_.localPort(); }
    std::vector<std::string> BroadcastAddresses() const;
    const DiscoveryCounters& counters() const { return counters_; }
    /// How this device entered its first match after a search; none before.
    const std::optional<MatchEntry>& entry() const { return entry_; }
    /// The report's "network" object of LAN play: the entry and the counters.
    nlohmann::json Report() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void RegisterComponent();

private:
    struct PendingSend {
        std::shared_ptr<const Engine::IoOperation> operation;
        std::string target;
        bool answer;
    };

    void StartDiscovery(bool isServer);
    void HostReceiveStep(const Engine::UdpDatagram& datagram);
    void SearchReceiveStep(const Engine::UdpDatagram& datagram);
    std::optional<DiscoveryResponseData> ProcessBroadcast(const Engine::UdpDatagram& sender, const DiscoveryBroadcastData&);
    void ResponseReceived(const Engine::UdpDatagram& sender, const DiscoveryResponseData& response);
    void Refuse(const Engine::UdpDatagram& datagram, DatagramFault fault);
    void FinishSends();
    void AnnounceHosting();
    void NoteEntry();
    MatchSession* Session() const;
    double Now() const;

    Engine::UdpSocket socket_;
    bool running_ = false, server_ = false, client_ = false;
    bool searched_ = false;        ///< a search ran in this run: its outcome is reported
    bool joinStarted_ = false;     ///< this search has started a client; later answers are ignored
    bool announcedHosting_ = false;
    MatchEntry join_;              ///< the host a search joined
    std::optional<MatchEntry> entry_;
    DiscoveryCounters counters_;
    std::vector<PendingSend> sends_;
    SenderRateLimit answerLimit_, refusalLogLimit_;
    Engine::SubscriptionId sceneLoadedSub_ = 0;
};

}  // namespace Ruckmoor
