#pragma once
// An IPv4 UDP socket whose receives and sends proceed in the background and are looked at once
// per frame: Poll runs what has completed, so no completion code of the caller runs on another
// thread. Each received datagram carries the address of the interface it arrived on, which a
// host needs to answer with an address the sender can reach.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/IoOperation.h"

namespace Engine {

struct UdpSocketOptions {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 0;             ///< 0: a free port chosen by the system
    bool broadcast = false;        ///< may send to broadcast addresses
    bool multicastLoopback = true; ///< false: our own multicast datagrams are not looped back
    size_t maxDatagram = 2048;     ///< [Units: bytes] longer datagrams arrive cut and marked
    size_t queueLimit = 256;       ///< datagrams kept between two Receive calls; more wait in the system
};

struct UdpDatagram {
    std::string sender;           ///< IPv4 address in dotted decimal
    uint16_t senderPort = 0;
    std::string arrivalAddress;   ///< an address of the interface it arrived on; empty when unknown
    std::vector<uint8_t> bytes;
    bool truncated = false;       ///< longer than maxDatagram; `bytes` holds its start
};

class UdpSocket {
public:
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    /// Opens, binds and starts receiving; throws SocketError when any step fails (nothing stays open).
    void Open(const UdpSocketOptions& options);
    bool isOpen() const;
    /// The port it is bound to (0 when closed).
    uint16_t localPort() const;
    /// Closes; pending operations end with operation_aborted. Errors while closing are ignored.
    void Close();

    /// Sends one datagram to an IPv4 address; throws SocketError when it cannot be begun (closed,
    /// not an address). The operation reports how it ended.
    std::shared_ptr<const IoOperation> BeginSendTo(const std::string& address, uint16_t port,
                                                   std::vector<uint8_t> bytes);
    /// The datagrams received since the last call, oldest first.
    std::vector<UdpDatagram> Receive();

    /// Runs the completions that are ready; Receive polls first.
    void Poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
