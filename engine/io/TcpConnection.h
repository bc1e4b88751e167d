#pragma once
// A TCP client connection whose connect, reads and writes proceed in the background and are
// looked at once per frame: every query polls the connection's own I/O first, so nothing here
// blocks and no completion code of the caller runs on another thread.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/IoOperation.h"

namespace Engine {

class TcpConnection {
public:
    TcpConnection();
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    /// Begins connecting to an IPv4 or IPv6 address in text form.
    void BeginConnect(const std::string& address, uint16_t port);
    /// True while a connect has been begun and has not completed.
    bool connectPending();
    /// Finishes a completed connect; throws SocketError when it failed.
    void EndConnect();
    /// Connected and neither closed nor seen closed by the peer.
    bool connected();
    void Close();

    /// Queues `bytes` for sending in order after earlier writes; throws SocketError when the
    /// connection is not connected.
    std::shared_ptr<const IoOperation> BeginWrite(std::string bytes);
    /// Bytes that can be read at once (0 when none or when the connection is gone).
    size_t Available();
    /// Reads up to `size` bytes into `buffer`, which must stay valid until the read is done.
    /// Throws SocketError when the connection is not connected.
    std::shared_ptr<const IoOperation> BeginRead(char* buffer, size_t size);

    /// Runs the completions that are ready; called by the queries above.
    void Poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
