/*
 * Wraps an asio socket whose handlers run only inside Poll, on the thread that calls it.
 * BeginConnect starts the connect, connectPending watches it and EndConnect collects the outcome;
 * after that BeginWrite and BeginRead return operations that the handlers fill in. Writes pass
 * through a queue with one in flight at a time, since overlapping async_write calls could mix
 * their bytes. The `connected` flag is shared: the connect handler sets it, and a failed read or
 * write, a close seen by Available, or Close clears it.
 */
#include "engine/io/TcpConnection.h"

#include <sys/socket.h>

#include <asio.hpp>
#include <deque>

namespace Engine {

struct TcpConnection::Impl {
    struct Write {
        std::string bytes;
        std::shared_ptr<IoOperation> operation;
    };

    asio::io_context io;
    asio::ip::tcp::socket socket{io};
    bool connecting = false;
    bool connectDone = false;
    std::error_code connectError;
    bool connected = false;
    std::deque<Write> writes;  ///< the front one is on the wire

    void StartNextWrite() {
        if (writes.empty()) return;
        // The buffer only refers to the bytes of the front entry. Adding to the back of a deque
        // does not move its elements, so the bytes stay put while more writes are queued.
        asio::async_write(socket, asio::buffer(writes.front().bytes), [this](std::error_code ec, size_t n) {
            Write finished = std::move(writes.front());
            writes.pop_front();
            finished.operation->error = ec;
            finished.operation->bytes = n;
            finished.operation->done = true;
            if (ec) connected = false;
            // Goes on even after an error, so that the writes still queued are also attempted and
            // their operations end instead of staying open forever.
            StartNextWrite();
        });
    }
};

TcpConnection::TcpConnection() : impl_(std::make_unique<Impl>()) {}

TcpConnection::~TcpConnection() { Close(); }

void TcpConnection::Poll() {
    impl_->io.restart();
    impl_->io.poll();
}

void TcpConnection::BeginConnect(const std::string& address, uint16_t port) {
    std::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    impl_->connecting = true;
    impl_->connectDone = false;
    if (ec) {  // reported by EndConnect, like any other failed connect
        impl_->connectError = ec;
        impl_->connectDone = true;
        return;
    }
    // async_connect opens the socket itself, in the family of the endpoint.
    impl_->socket.async_connect(asio::ip::tcp::endpoint(ip, port), [impl = impl_.get()](std::error_code error) {
        impl->connectError = error;
        impl->connectDone = true;
        if (!error) {
            std::error_code ignored;
            // Small writes go out at once instead of waiting to be merged; a failure to set this
            // does not harm the connection.
            impl->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            impl->connected = true;
        }
    });
}

bool TcpConnection::connectPending() {
    Poll();
    return impl_->connecting && !impl_->connectDone;
}

void TcpConnection::EndConnect() {
    Poll();
    if (!impl_->connecting) throw std::logic_error("no connect was begun");
    if (!impl_->connectDone) throw std::logic_error("the connect has not completed");
    // Cleared before the throw, so each connect is finished once, failed or not; another
    // EndConnect gives a logic_error.
    impl_->connecting = false;
    if (impl_->connectError)
        throw SocketError(impl_->connectError.message(), impl_->connectError);
}

bool TcpConnection::connected() {
    Poll();
    return impl_->connected && impl_->socket.is_open();
}

void TcpConnection::Close() {
    std::error_code ignored;
    impl_->connected = false;
    if (impl_->socket.is_open()) {
        impl_->socket.shutdown(asio::socket_base::shutdown_both, ignored);
        impl_->socket.close(ignored);
    }
    // The handlers hold raw pointers to Impl, so the destructor relies on this poll to run them
    // while Impl still exists.
    Poll();  // aborted operations report themselves done now
}

std::shared_ptr<const IoOperation> TcpConnection::BeginWrite(std::string bytes) {
    if (!connected()) throw SocketError("not connected", asio::error::not_connected);
    auto operation = std::make_shared<IoOperation>();
    impl_->writes.push_back({std::move(bytes), operation});
    // A size of 1 means nothing was in flight. Otherwise the handler of the current write starts
    // this one in its turn.
    if (impl_->writes.size() == 1) impl_->StartNextWrite();
    return operation;
}

size_t TcpConnection::Available() {
    if (!connected()) return 0;
    // A peek tells data from an orderly close by the peer, which `available` alone does not.
    char probe;
    const ssize_t n = ::recv(impl_->socket.native_handle(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    // 0 bytes means the peer closed and all its data has been read. The excluded errors only mean
    // that nothing can be read now, so the connection stays up.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        impl_->connected = false;
        return 0;
    }
    if (n < 0) return 0;
    std::error_code ec;
    const size_t available = impl_->socket.available(ec);
    return ec ? 0 : available;
}

std::shared_ptr<const IoOperation> TcpConnection::BeginRead(char* buffer, size_t size) {
    if (!connected()) throw SocketError("not connected", asio::error::not_connected);
    auto operation = std::make_shared<IoOperation>();
    // Completes with whatever has arrived, possibly less than `size`. The end of the stream
    // arrives as an error and so clears `connected`.
    impl_->socket.async_read_some(asio::buffer(buffer, size), [impl = impl_.get(), operation](std::error_code ec, size_t n) {
        operation->error = ec;
        operation->bytes = n;
        operation->done = true;
        if (ec) impl->connected = false;
    });
    return operation;
}

}  // namespace Engine
