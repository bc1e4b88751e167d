#pragma once
// The ENet transport: one UDP socket, channel 0 reliable and ordered, channel 1 unreliable and
// sequenced. Polled once a frame; nothing runs on other threads. Poll receives; the
// acknowledgements of what it received wait and leave with the frame's own data in Flush, so a
// client steering a soldier sends one datagram per state instead of two; when the session skips
// a Flush they keep waiting, through the next Poll, for the next one.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetAddress;

namespace Engine {

class Settings;

struct EnetTransportConfig {
    std::string listenAddress = "0.0.0.0";
    uint16_t listenPort = 7777;        ///< 0: any free port (read it back with boundPort)
    std::string connectAddress = "127.0.0.1";
    uint16_t connectPort = 7777;
    size_t maxPeers = 32;
    uint32_t mtu = 1200;               ///< [Units: bytes] largest datagram ENet builds
    size_t maxPacketSize = 128 * 1024;  ///< larger packets are refused by ENet on both sides
    double connectTimeout = 10.0;      ///< [Units: seconds of real time]
    double closeTimeout = 1.0;         ///< [Units: seconds] longest wait for peers to take the last packets
    uint32_t handshakeData = 0x524B4E31;  ///< sent with the connect; other values are refused
};

/// Reads "net.listenAddress", "net.port", "net.connectAddress", "net.connectPort",
/// "net.connectTimeout" over the defaults.
EnetTransportConfig EnetTransportConfigFrom(const Settings& settings);

class EnetTransport : public Transport {
public:
    explicit EnetTransport(EnetTransportConfig config = {});
    ~EnetTransport() override;

    EnetTransportConfig& config() { return config_; }
    const EnetTransportConfig& config() const { return config_; }

    bool StartServer() override;
    bool StartClient() override;
    void Poll(double realTime, std::vector<TransportEvent>& out) override;
    void Send(PeerId peer, Channel channel, std::span<const uint8_t> data) override;
    void Flush() override;
    void DisconnectPeer(PeerId peer, DisconnectReason reason) override;
    void Shutdown(bool flush) override;
    bool running() const override { return host_ != nullptr && !closing_; }
    bool closing() const override { return closing_; }
    uint16_t boundPort() const override;
    TransportStats stats() const override;
    size_t unreliablePayloadLimit() const override;
    std::optional<double> SecondsSinceHeard(PeerId peer) const override;
    void AbandonServer() override { abandoned_ = true; }

    /// Moves ENet's process-wide clock (retransmissions, round trips, throttle) forward, for
    /// tests and simulations that step devices faster than real time.
    static void AdvanceClock(uint32_t milliseconds);

protected:
    /// A client's connection attempt or connection ended; `wasConnected` tells which.
    virtual void OnClientConnectionEnded(DisconnectReason /*reason*/, bool /*wasConnected*/) {}
    /// A server or client start failed (socket, address); `text` says why.
    virtual void OnStartFailed(const std::string& /*text*/) {}
    /// A datagram ENet has read (host->receivedData, receivedDataLength, receivedAddress), before
    /// ENet looks at it; the hook may rewrite all three in place. True: the datagram ends here.
    virtual bool OnDatagram(_ENetHost* /*host*/) { return false; }
    /// The ENet host is about to go (its socket still open): the last words that need it.
    virtual void OnHostClosing() {}

    _ENetHost* enetHost() const { return host_; }
    bool isServer() const { return isServer_; }
    bool clientConnected() const { return connected_; }
    /// A client's host without a connection yet (ConnectTo follows).
    bool OpenClientHost();
    bool ConnectTo(const _ENetAddress& address);
    /// Ends a client's connection attempt or connection with a Disconnected event.
    void EndClientConnection(DisconnectReason reason, std::vector<TransportEvent>& out);

private:
    void ConfigurePeer(_ENetPeer* peer);
    /// The next event of this Poll, or false when everything up to its marker was handed out.
    bool NextEvent(_ENetEvent& event);
    /// Poll reads up to a marker datagram it sends its own socket (see Poll).
    void PrepareEndMarker();
    void SendEndMarker();
    bool IsEndMarker(const uint8_t* data, size_t size, const _ENetAddress& from) const;
    void DestroyHost();
    void PollClosing(double realTime);
    /// Drops every peer at once and destroys the host.
    void CloseNow();
    static int Intercept(_ENetHost* host, _ENetEvent* event);

    EnetTransportConfig config_;
    _ENetHost* host_ = nullptr;
    bool isServer_ = false;
    std::unordered_map<PeerId, _ENetPeer*> peers_;
    PeerId nextPeer_ = 1;
    // client side
    _ENetPeer* server_ = nullptr;
    bool connected_ = false;
    bool abandoned_ = false;  ///< the session gave the server up: the next Poll times the connection out
    double connectStarted_ = -1;
    uint32_t largestDatagram_ = 0;
    std::unique_ptr<_ENetAddress> markerTo_;  ///< this transport's own socket, when it has an address
    uint32_t markerNumber_ = 0;
    bool endMarkerSeen_ = false;
    uint64_t markersReceived_ = 0;  ///< by the current host
    bool closing_ = false;
    double closeDeadline_ = -1;
    TransportStats closedStats_;  ///< counters of hosts already destroyed
};

}  // namespace Engine
