#pragma once
// A client of a TURN relay over UDP, free of sockets and clocks: it is handed every datagram that
// came from the relay server and the time, and sends through a callback. It allocates a relayed
// address with long-term credentials (the first request is answered 401 with a realm and a
// nonce, then signed; 438 brings a fresh nonce), installs permissions and binds channels, keeps
// all three refreshed, and asks the server whether it is still there after a silence. Every
// response is matched to a request of ours and checked (integrity, fingerprint); anything else
// is dropped and counted. Failures are reported once, as text; the password never is.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/net/turn/StunEndpoint.h"
#include "engine/net/turn/StunMessage.h"

namespace Engine::Turn {

struct TurnClientConfig {
    StunEndpoint server;
    std::string user;
    std::string password;  ///< secret
    double firstTimeout = 0.5;  ///< [Units: s] before a request is sent again; doubles each time
    int transmissions = 4;      ///< sends of one request before the relay counts as silent
    uint32_t lifetime = 600;    ///< [Units: s] asked for the allocation
    double permissionRefresh = 240;  ///< [Units: s] permissions last 300 s on the relay
    double channelRefresh = 540;     ///< [Units: s] channel bindings last 600 s
    double silenceProbe = 3;    ///< [Units: s] without a datagram from the relay before asking it
    std::string software = "ruckmoor";
};

/// Datagrams from the relay that were dropped, by reason.
struct TurnDrops {
    uint64_t malformed = 0;        ///< no STUN or ChannelData we can read
    uint64_t badFingerprint = 0;
    uint64_t badIntegrity = 0;     ///< missing or wrong MESSAGE-INTEGRITY on a signed exchange
    uint64_t unknownTransaction = 0;
    uint64_t unknownPeer = 0;      ///< data from an address without a permission
    uint64_t unknownChannel = 0;
    uint64_t foreignSource = 0;    ///< counted by the owner: not from the relay server at all
    uint64_t Total() const {
        return malformed + badFingerprint + badIntegrity + unknownTransaction + unknownPeer + unknownChannel + foreignSource;
    }
};

class TurnClient {
public:
    enum class State { Idle, Allocating, Allocated, Failed, Released };
    using Sender = std::function<void(std::span<const uint8_t>)>;

    TurnClient(TurnClientConfig config, Sender send);

    /// Asks for a relayed address; onAllocated or onFailure follows.
    void Allocate(double now);
    /// Lets datagrams from `address` (any port) through the relay; kept for as long as the
    /// allocation lives.
    void Permit(uint32_t address, double now);
    /// Binds a channel to `peer` (which permits its address too); kept for as long as the
    /// allocation lives.
    void BindChannel(const StunEndpoint& peer, double now);
    bool ChannelBound(const StunEndpoint& peer) const;
    /// To `peer` through the relay: ChannelData once its channel is bound, else a Send indication.
    void SendTo(const StunEndpoint& peer, std::span<const uint8_t> data);
    /// Gives the allocation back (a refresh with lifetime 0); nothing more is sent.
    void Release();
    /// Retransmissions, refreshes and the silence probe.
    void Tick(double now);

    struct PeerData {
        StunEndpoint peer;
        std::span<const uint8_t> data;  ///< points into the datagram
    };
    /// A datagram from the relay server: control messages end here, what a peer sent is returned.
    std::optional<PeerData> Receive(std::span<const uint8_t> datagram, double now);
    /// Counts a datagram the owner dropped for coming from somewhere else.
    void CountForeignSource();

    std::function<void()> onAllocated;
    std::function<void(uint32_t address)> onPermitted;
    std::function<void(const StunEndpoint& peer)> onChannelBound;
    std::function<void(const std::string& text)> onFailure;
    /// Each dropped datagram, with why (for a log written at a bounded rate).
    std::function<void(const std::string& why)> onDropped;

    State state() const { return state_; }
    const char* StateName() const;
    const StunEndpoint& relayedAddress() const { return relayed_; }
    const StunEndpoint& mappedAddress() const { return mapped_; }
    const TurnClientConfig& config() const { return config_; }
    const TurnDrops& drops() const { return drops_; }
    uint64_t controlBytesSent() const { return controlBytesSent_; }
    /// Datagrams sent as Send indications, and their bytes beyond the data.
    uint64_t indicationOverheadBytes() const { return indicationOverhead_; }

private:
    struct Transaction {
        StunMethod method = StunMethod::Binding;
        Bytes request;
        double nextSend = 0;
        double timeout = 0;
        int sent = 0;
        int staleRetries = 0;
        bool signed_ = false;
        uint32_t permitAddress = 0;
        StunEndpoint peer;
        uint16_t channel = 0;
        uint32_t lifetime = 0;
    };
    struct Permission {
        double refreshAt = 0;
        bool confirmed = false;
        bool pending = false;
    };
    struct ChannelBinding {
        uint16_t number = 0;
        double refreshAt = 0;
        bool confirmed = false;
        bool pending = false;
    };

    TransactionId NewTransactionId();
    void Start(Transaction t, double now);
    Bytes BuildRequest(const Transaction& t, const TransactionId& id) const;
    void Transmit(Transaction& t, double now);
    void HandleResponse(const StunMessage& m, double now);
    void HandleError(Transaction t, const StunMessage& m, double now);
    void HandleSuccess(const Transaction& t, const StunMessage& m, double now);
    void Refresh(uint32_t lifetime, double now);
    void Fail(const std::string& text);
    void Drop(uint64_t& counter, const std::string& why);
    std::string ErrorText(const StunMessage& m) const;

    TurnClientConfig config_;
    Sender send_;
    Bytes sendBuffer_;  ///< the ChannelData of the datagram going out
    std::mt19937_64 random_;
    State state_ = State::Idle;
    std::map<TransactionId, Transaction> transactions_;
    std::string realm_, nonce_;
    Bytes key_;
    StunEndpoint relayed_, mapped_;
    double refreshAt_ = 0;
    bool refreshPending_ = false;
    bool probePending_ = false;
    double lastHeard_ = 0;
    std::unordered_map<uint32_t, Permission> permissions_;
    std::unordered_map<StunEndpoint, ChannelBinding, StunEndpointHash> channels_;
    std::unordered_map<uint16_t, StunEndpoint> peersByChannel_;
    uint16_t nextChannel_ = 0x4000;
    TurnDrops drops_;
    uint64_t controlBytesSent_ = 0;
    uint64_t indicationOverhead_ = 0;
};

}  // namespace Engine::Turn
