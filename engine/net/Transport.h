#pragma once
// What the session needs of a transport: a server that accepts peers or a client with one peer
// (the server), two channels, and connection events polled once a frame on the main thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/Wire.h"

namespace Engine {

/// A connection as the transport numbers it; on a client the server is always peer 0.
using PeerId = uint32_t;

enum class Channel : uint8_t {
    Reliable = 0,    ///< reliable and ordered: spawns, values, calls, session messages
    Unreliable = 1,  ///< unreliable and sequenced (late datagrams dropped): transform states
};
inline constexpr uint8_t kChannelCount = 2;

/// Why a connection ended, as sent with the disconnect.
enum class DisconnectReason : uint32_t {
    None = 0,
    Shutdown = 1,     ///< the other side shut its session down
    Kicked = 2,       ///< the server disconnected this client
    BadRequest = 3,   ///< the connection request was refused or malformed
    Malformed = 4,    ///< too many malformed messages
    Timeout = 5,      ///< no answer in time
};

struct TransportEvent {
    enum class Kind { Connected, Disconnected, Data, Failure };
    Kind kind = Kind::Data;
    PeerId peer = 0;
    Channel channel = Channel::Reliable;
    DisconnectReason reason = DisconnectReason::None;
    Bytes data;
    std::string text;  ///< Failure: what went wrong
};

/// Byte counters of the traffic, IPv4 and UDP headers included (28 bytes per datagram).
struct TransportStats {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t datagramsSent = 0;
    uint64_t datagramsReceived = 0;
    uint32_t largestDatagramReceived = 0;  ///< UDP payload bytes
};

class Transport {
public:
    virtual ~Transport() = default;

    virtual bool StartServer() = 0;
    virtual bool StartClient() = 0;
    /// Collects what arrived; `realTime` [Units: seconds] drives time-outs of our own.
    virtual void Poll(double realTime, std::vector<TransportEvent>& out) = 0;
    /// Queues one packet; it leaves on the next Flush.
    virtual void Send(PeerId peer, Channel channel, std::span<const uint8_t> data) = 0;
    virtual void Flush() = 0;
    virtual void DisconnectPeer(PeerId peer, DisconnectReason reason) = 0;
    /// Ends the session. With `flush` queued packets go first and the peers are let go once they
    /// have them (closing() holds until then; keep polling); without, everything ends at once.
    virtual void Shutdown(bool flush) = 0;
    virtual bool running() const = 0;
    virtual bool closing() const = 0;

    /// The port the server listens on, once started.
    virtual uint16_t boundPort() const = 0;
    virtual TransportStats stats() const = 0;
    /// Largest packet the session may hand to Send on the unreliable channel [Units: bytes].
    virtual size_t unreliablePayloadLimit() const = 0;
    /// [Units: s of real time] since `peer` last answered (an acknowledgement of data or of the
    /// transport's own keep-alive); none when the transport cannot tell.
    virtual std::optional<double> SecondsSinceHeard(PeerId /*peer*/) const { return std::nullopt; }
    /// Client: the server is given up for silent; the next Poll ends the connection as a time-out.
    virtual void AbandonServer() {}
};

}  // namespace Engine
