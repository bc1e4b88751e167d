/*
 * Accepts TCP connections, hands each to a Session made by the factory, and moves bytes between
 * the two on one event loop. Bytes read go to the session, its answers gather in a buffer, and the
 * buffer is flushed once the session returns. A timer sweeps the open connections and ends those
 * past a time limit. However a connection ends, it passes through one function that closes the
 * socket, tells the session and releases its place in the counts. That state has no lock, so it
 * may only be touched on the loop's thread while the loop runs; stopping is therefore posted to
 * the loop.
 */
#include "services/StreamServer.h"

#include <array>
#include <asio.hpp>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogThrottle.h"

namespace Services {

namespace {
using Clock = std::chrono::steady_clock;
constexpr size_t kReadChunk = 16 * 1024;
constexpr auto kSweepInterval = std::chrono::milliseconds(250);
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

struct StreamServer::Impl {
    Impl(const std::string& bindAddress, uint16_t port, StreamLimits limits, SessionFactory factory, std::string name)
        : limits(limits),
          factory(std::move(factory)),
          name(std::move(name)),
          acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address(bindAddress), port)),
          sweep(io),
          acceptRetry(io) {}

    void Accept();
    void Admit(asio::ip::tcp::socket socket);
    void Sweep();
    void Closed(Connection& connection);
    void Warn(const std::string& text) { warnings.Write(Engine::Log::Current(), Engine::LogLevel::Warning, name + ": " + text, SecondsSince(started)); }

    StreamLimits limits;
    SessionFactory factory;
    std::string name;
    // Declared before the acceptor and the timers because they are constructed on it and must be
    // destroyed before it.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
    asio::steady_timer sweep, acceptRetry;
    std::unordered_set<std::shared_ptr<Connection>> connections;
    // Open connections by address; an entry is erased when its count falls to zero, so the map
    // does not grow with every address ever seen.
    std::unordered_map<std::string, size_t> perAddress;
    uint64_t nextId = 1;
    Clock::time_point started = Clock::now();
    Engine::LogThrottle warnings;
    bool stopped = false;
};

class StreamServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl& server, asio::ip::tcp::socket socket, uint64_t id, std::string address)
        : server_(server), socket_(std::move(socket)), id_(id), address_(std::move(address)) {}

    void Start(std::unique_ptr<Session> session) {
        session_ = std::move(session);
        // Set before the first read. The session's protected calls all go through this pointer, so
        // a Session must not use them in its constructor.
        session_->connection_ = this;
        Read();
    }
    // Only queues the bytes; the Flush that follows Received sends them as one batch.
    void Write(std::string_view bytes) { output_.append(bytes); }
    void CloseAfterWrite() { closeAfterWrite_ = true; }
    void RequestBegun() {
        // Keeps the first start: a client that trickles a request in and causes repeated calls
        // does not win more time.
        if (!requestSince_) requestSince_ = Clock::now();
    }
    void RequestEnded() { requestSince_.reset(); }
    uint64_t id() const { return id_; }
    const std::string& address() const { return address_; }

    /// Why the guards would close it now, or empty.
    std::string Expired() const {
        // Tested before idleness so that an overdue request is reported as such even when the
        // connection has also gone quiet.
        if (requestSince_ && SecondsSince(*requestSince_) > server_.limits.requestTimeout)
            return "a request did not end within " + std::to_string(static_cast<int>(server_.limits.requestTimeout)) + " s";
        // Sweep compares against this exact word to close idle connections without a warning, so
        // change both together.
        if (SecondsSince(lastHeard_) > server_.limits.idleTimeout) return "idle";
        return {};
    }

    void End() {
        if (ended_) return;
        // Set before anything else because closing the socket aborts pending reads and writes,
        // whose handlers call End again, and because the session may call Close from Ended.
        ended_ = true;
        asio::error_code ignored;
        socket_.close(ignored);
        auto self = shared_from_this();  // the session's last words may drop the last other owner
        session_->Ended();
        server_.Closed(*this);
    }

private:
    void Read() {
        reading_ = true;
        // The handler owns the connection, so it and its session outlive a Close made inside
        // Received.
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](asio::error_code ec, size_t n) {
            self->reading_ = false;
            if (ec || self->ended_) return self->End();
            self->lastHeard_ = Clock::now();
            self->session_->Received(std::string_view(self->chunk_.data(), n));
            self->Flush();
            self->ReadIfRoom();
        });
    }
    void ReadIfRoom() {
        // Counts only the queued bytes, not those already being sent. With the default limit,
        // reading pauses at 1048576 queued bytes and the write handler resumes it. No read starts
        // after CloseAfterWrite, since its answer would never be wanted.
        if (!ended_ && !reading_ && !closeAfterWrite_ && output_.size() < server_.limits.maxPendingOutput) Read();
    }
    void Flush() {
        // One write at a time: overlapping writes on a stream could interleave their bytes. The
        // handler calls Flush again for whatever was queued meanwhile.
        if (ended_ || writing_) return;
        if (output_.empty()) {
            if (closeAfterWrite_) End();
            return;
        }
        writing_ = true;
        // The buffer being sent must not move or change until the write completes, so new output
        // goes to the other string.
        sending_.swap(output_);
        asio::async_write(socket_, asio::buffer(sending_), [self = shared_from_this()](asio::error_code ec, size_t) {
            self->writing_ = false;
            self->sending_.clear();
            if (ec) return self->End();
            self->Flush();
            self->ReadIfRoom();
        });
    }

    Impl& server_;
    asio::ip::tcp::socket socket_;
    uint64_t id_;
    std::string address_;
    std::unique_ptr<Session> session_;
    std::array<char, kReadChunk> chunk_{};
    std::string output_, sending_;
    bool reading_ = false, writing_ = false, ended_ = false, closeAfterWrite_ = false;
    Clock::time_point lastHeard_ = Clock::now();
    std::optional<Clock::time_point> requestSince_;
};

void StreamServer::Session::Write(std::string_view bytes) { connection_->Write(bytes); }
void StreamServer::Session::CloseAfterWrite() { connection_->CloseAfterWrite(); }
void StreamServer::Session::Close() { connection_->End(); }
void StreamServer::Session::RequestBegun() { connection_->RequestBegun(); }
void StreamServer::Session::RequestEnded() { connection_->RequestEnded(); }
uint64_t StreamServer::Session::connectionId() const { return connection_->id(); }
const std::string& StreamServer::Session::remoteAddress() const { return connection_->address(); }

void StreamServer::Impl::Accept() {
    acceptor.async_accept([self = this](asio::error_code ec, asio::ip::tcp::socket socket) {
        // Checked before anything else so that a handler run after Stop neither admits a
        // connection nor starts another accept.
        if (ec == asio::error::operation_aborted || self->stopped) return;
        if (ec) {
            // out of file descriptors, most likely: accepting again at once would spin
            self->Warn("cannot accept a connection (" + ec.message() + ")");
            self->acceptRetry.expires_after(kAcceptRetry);
            self->acceptRetry.async_wait([self](asio::error_code e) {
                if (!e) self->Accept();
            });
            return;
        }
        self->Admit(std::move(socket));
        self->Accept();
    });
}

void StreamServer::Impl::Admit(asio::ip::tcp::socket socket) {
    asio::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    const std::string address = ec ? std::string() : endpoint.address().to_string();
    // The tests run in order and the first that holds wins. With a limit of 64 per address, the
    // 65th connection finds a count of 64 and is refused.
    const char* refusal = ec                                                          ? "a connection vanished before it was admitted"
                          : connections.size() >= limits.maxConnections              ? "connection limit reached"
                          : perAddress[address] >= limits.maxConnectionsPerAddress ? "connection limit of its address reached"
                                                                                     : nullptr;
    if (refusal) {
        Warn(std::string(refusal) + "; refusing a connection from " + address);
        // Looking an address up creates a zero entry; a refused connection must not leave one
        // behind.
        if (perAddress[address] == 0) perAddress.erase(address);
        socket.close(ec);
        return;
    }
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    ++perAddress[address];
    auto connection = std::make_shared<Connection>(*this, std::move(socket), nextId++, address);
    // Registered before Start, so that an End at any later moment finds both the set entry and the
    // count to undo.
    connections.insert(connection);
    connection->Start(factory());
}

void StreamServer::Impl::Sweep() {
    sweep.expires_after(kSweepInterval);
    sweep.async_wait([self = this](asio::error_code ec) {
        if (ec || self->stopped) return;
        // Collected first because End erases from the set being walked. The shared pointers keep
        // each connection alive until its turn. With a sweep every 250 ms, a 10 s limit takes
        // effect shortly after 10 s rather than exactly on it.
        std::vector<std::pair<std::shared_ptr<Connection>, std::string>> expired;
        for (const auto& c : self->connections)
            if (std::string why = c->Expired(); !why.empty()) expired.emplace_back(c, std::move(why));
        for (auto& [c, why] : expired) {
            if (why != "idle") self->Warn(why + "; closing connection " + std::to_string(c->id()) + " from " + c->address());
            c->End();
        }
        self->Sweep();
    });
}

void StreamServer::Impl::Closed(Connection& connection) {
    if (auto it = perAddress.find(connection.address()); it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    connections.erase(connection.shared_from_this());
}

StreamServer::StreamServer(const std::string& bindAddress, uint16_t port, StreamLimits limits, SessionFactory factory,
                           std::string name)
    : impl_(std::make_unique<Impl>(bindAddress, port, limits, std::move(factory), std::move(name))) {
    impl_->Accept();
    impl_->Sweep();
}

StreamServer::~StreamServer() {
    impl_->stopped = true;
    // A copy, since each End erases its connection from the original. This runs on the caller's
    // thread, so Run must have returned before destruction.
    auto open = impl_->connections;
    for (const auto& c : open) c->End();
}

// Asks the socket, so a server constructed with port 0 reports the port the system chose. Stop
// closes the acceptor, after which this throws.
uint16_t StreamServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void StreamServer::Run() {
    // Clears the stopped state so that run can work again after an earlier return. A Stop posted
    // before Run stays queued and takes effect once the loop starts.
    impl_->io.restart();
    impl_->io.run();
}

void StreamServer::Stop() {
    asio::post(impl_->io, [impl = impl_.get()] {
        impl->stopped = true;
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        impl->sweep.cancel();
        impl->acceptRetry.cancel();
        auto open = impl->connections;
        for (const auto& c : open) c->End();
        impl->io.stop();
    });
}

}  // namespace Services
