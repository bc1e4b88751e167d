#pragma once
// The relay transport the session manager configures: a connection address and port set before
// a start, a server-prepared notification after a host start, and an error hook that receives
// the transport's failures as text.
//
// Online play with a relay configured ("relay.server") goes through a TURN relay, ENet running
// unchanged on top: the relay protocol shares the ENet socket, and each remote peer is known to
// ENet by a loopback address of its own (see turn/RelayPeerSockets.h). A host allocates a relayed
// address, permits the relay's own address (every player allocates on the same relay) and only
// then reports the relayed address as the one to announce. A client allocates, binds a channel to
// the host's relayed address and connects ENet through it. Once connected, a pair whose routers
// allow it moves onto a direct path under the same ENet peers ("relay.direct", turn/DirectPath.h)
// and falls back to the relay when that path stops answering. Without a relay, and always in LAN
// and offline play, ENet talks to its peers directly as before.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/LogThrottle.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/turn/StunEndpoint.h"

namespace Engine {

namespace Turn {
class TurnClient;
class RelayPeerSockets;
class DirectPath;
}  // namespace Turn

class Settings;

/// Where the relay is and how to log in: settings "relay.server" (host or host:port, 3478 by
/// default; empty: no relay), "relay.user" and "relay.password" (TURN long-term credentials; the
/// password is a secret, never logged), and "relay.direct" (true by default: a relayed pair moves
/// onto a direct path when their routers let it, see turn/DirectPath.h).
struct RelayConfig {
    std::string server;
    std::string user;
    std::string password;
    bool direct = true;
    bool configured() const { return !server.empty(); }
};
RelayConfig RelayConfigFrom(const Settings& settings);

/// What the report shows of the relay path.
struct RelayStatus {
    bool relayed = false;         ///< the running session goes through the relay
    std::string server;           ///< "a.b.c.d:port" once resolved, else as configured
    std::string relayedAddress;   ///< "a.b.c.d:port" once allocated
    std::string allocation;       ///< "none", "allocating", "allocated", "failed", "released"
    uint64_t bytesToRelay = 0;    ///< [Units: bytes of UDP payload] everything sent to the relay
    uint64_t bytesFromRelay = 0;  ///< [Units: bytes of UDP payload] everything taken from it
    uint64_t dropped = 0;         ///< datagrams refused (malformed, forged, unknown, foreign)
    bool punched = false;         ///< a peer is reached on a direct path right now
    std::vector<double> switchedAt;  ///< [Units: s of real time] each move onto a direct path
    std::vector<double> fellBackAt;  ///< [Units: s of real time] each fall-back to the relay
    std::vector<double> switchedAtGameTime;  ///< [Units: s of game time] the same moves, by the game clock
    std::vector<double> fellBackAtGameTime;  ///< [Units: s of game time] the same fall-backs, by the game clock
    uint64_t bytesDirectOut = 0;  ///< [Units: bytes of UDP payload] ENet's datagrams sent direct
    uint64_t bytesDirectIn = 0;   ///< [Units: bytes of UDP payload] ENet's datagrams taken direct
    double connectedAt = -1;      ///< [Units: s of real time] a client's relayed session came up; -1: not
    uint64_t bytesToRelayAfterSwitch = 0;  ///< [Units: bytes] sent to the relay since the first switch
};

class RelayTransport : public EnetTransport {
public:
    static constexpr uint16_t kDefaultRelayPort = 3478;

    /// Reads "net.port" (listen port, 0: any free port), "net.advertiseAddress" (default: the
    /// first local IPv4 address), the ENet settings and the relay settings.
    explicit RelayTransport(const Settings& settings);
    explicit RelayTransport(EnetTransportConfig config, std::string advertiseAddress = {}, RelayConfig relay = {});
    ~RelayTransport() override;

    /// The relay settings hold a secret: never logged.
    static void MarkSecrets(Settings& settings);

    /// Where a client start connects (the host's relay address and port).
    void SetConnection(std::string address, uint16_t port);
    const std::string& connectionAddress() const { return config().connectAddress; }
    uint16_t connectionPort() const { return config().connectPort; }
    /// The address announced to clients with the server-prepared notification when no relay is used.
    std::string advertiseAddress;

    /// Whether starts may go through the relay: online play does, LAN and offline play never.
    void AllowRelay(bool allow) { relayAllowed_ = allow; }
    RelayConfig& relayConfig() { return relay_; }
    RelayStatus relayStatus() const;
    /// [Units: s] the clock of the relay protocol's time-outs; wall time by default, since the
    /// relay is a server out there whatever pace the frames keep.
    std::function<double()> relayClock;
    /// [Units: s] the device's game clock, which the moves between paths are also stamped with so
    /// they line up with the match; without one they read -1.
    std::function<double()> gameClock;

    /// Raised after a server start with the address and port clients use (with a relay, once the
    /// relayed address is allocated and open to the relay's other clients).
    Event<const std::string&, uint16_t> OnServerPrepared;
    /// Receives every failure of the transport as text.
    std::function<void(const std::string&)> errorHook;

    bool StartServer() override;
    bool StartClient() override;
    void Poll(double realTime, std::vector<TransportEvent>& out) override;
    void Flush() override;
    void Shutdown(bool flush) override;
    TransportStats stats() const override;

protected:
    void OnClientConnectionEnded(DisconnectReason reason, bool wasConnected) override;
    void OnStartFailed(const std::string& text) override;
    bool OnDatagram(_ENetHost* host) override;
    void OnHostClosing() override;

private:
    bool BeginRelay();
    void EndRelay();
    void OnAllocated();
    void OnRelayFailure(const std::string& text, std::vector<TransportEvent>& out);
    void SendToRelay(std::span<const uint8_t> datagram);
    void DrainPeers();
    // the direct path under a relayed pair
    void SendCandidates(const Turn::StunEndpoint& peer, uint64_t sessionId);
    bool TakeCandidates(const Turn::StunEndpoint& peer, std::span<const uint8_t> data);
    bool TakeDirect(_ENetHost* host, const Turn::StunEndpoint& from);
    Turn::DirectPath& AddDirectPath(const Turn::StunEndpoint& peer, uint64_t sessionId);
    void SendDirect(const Turn::StunEndpoint& to, std::span<const uint8_t> datagram);
    void ReportError(const std::string& text);
    double RelayNow() const;

    RelayConfig relay_;
    bool relayAllowed_ = false;
    bool relayActive_ = false;     ///< this session goes through the relay
    bool noRelayLogged_ = false;
    uint32_t directMtu_ = 0;       ///< the datagram size of direct sessions, restored after a relayed one
    Turn::StunEndpoint server_;    ///< the relay, resolved
    Turn::StunEndpoint hostPeer_;  ///< client: the host's relayed address
    std::unique_ptr<Turn::TurnClient> turn_;
    std::unique_ptr<Turn::RelayPeerSockets> peers_;
    // what the relay client raised inside ENet's receive, acted on once it has returned
    bool allocatedPending_ = false;
    bool permittedPending_ = false;
    bool channelBoundPending_ = false;
    std::string failurePending_;
    bool prepared_ = false;
    bool usedRelay_ = false;       ///< the last session went through the relay
    uint64_t droppedBefore_ = 0;   ///< by relay clients of earlier sessions
    uint64_t wireBytesSent_ = 0, wireDatagramsSent_ = 0;
    uint64_t wrappedBytes_ = 0, wrappedDatagrams_ = 0;
    uint64_t bytesFromRelay_ = 0;
    uint64_t foreignDrops_ = 0;
    std::string lastAllocation_ = "none";
    std::string lastRelayed_;
    LogThrottle dropLog_{5, 10.0};
    std::unordered_map<Turn::StunEndpoint, std::unique_ptr<Turn::DirectPath>, Turn::StunEndpointHash> direct_;
    double lastRealTime_ = 0;
    double nextCandidates_ = -1;   ///< client: when to tell the host its candidates again
    int candidatesLeft_ = 0;
    std::vector<double> switchedAt_, fellBackAt_;
    std::vector<double> switchedAtGameTime_, fellBackAtGameTime_;
    uint64_t bytesDirectOut_ = 0, bytesDirectIn_ = 0;
    bool lastPunched_ = false;     ///< the session that ended was on a direct path
    double connectedAt_ = -1;
    uint64_t relayBytesAtSwitch_ = 0;
};

}  // namespace Engine
