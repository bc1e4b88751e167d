#include "services/MatchmakerServer.h"

#include <asio.hpp>
#include <unordered_set>

#include "engine/core/Log.h"

namespace Services {

namespace {

constexpr size_t kReadChunk = 16 * 1024;
constexpr size_t kMaxPendingOutput = 1 << 20;  // reading pauses until a slow reader catches up

}  // namespace

struct MatchmakerServer::Impl {
    class Connection;

    Impl(const std::string& bindAddress, uint16_t port, MatchmakerLimits limits)
        : service(limits), acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address(bindAddress), port)) {}

    void Accept();
    void Closed(const std::shared_ptr<Connection>& connection);

    asio::io_context io;
    MatchmakerService service;
    asio::ip::tcp::acceptor acceptor;
    std::unordered_set<std::shared_ptr<Connection>> connections;
    ConnectionId nextConnection = 1;
};

class MatchmakerServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl& server, asio::ip::tcp::socket socket, ConnectionId id)
        : server_(server), socket_(std::move(socket)), id_(id) {}

    void Start() { Read(); }
    void Close() {
        asio::error_code ignored;
        socket_.close(ignored);
    }

private:
    void Read() {
        reading_ = true;
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](asio::error_code ec, size_t n) {
            self->reading_ = false;
            if (ec) return self->End();
            self->Consume(n);
        });
    }

    void Consume(size_t n) {
        size_t lineStart = 0;
        for (size_t i = 0; i < n; ++i) {
            if (chunk_[i] != '\n') continue;
            std::string_view piece(chunk_.data() + lineStart, i - lineStart);
            if (partial_.empty()) {
                Handle(piece);
            } else {
                partial_.append(piece);
                Handle(partial_);
                partial_.clear();
            }
            lineStart = i + 1;
        }
        partial_.append(chunk_.data() + lineStart, n - lineStart);
        if (partial_.size() > server_.service.limits().maxLineLength) {
            Engine::LogWarning("Matchmaker: line longer than " + std::to_string(server_.service.limits().maxLineLength) +
                               " bytes; closing connection " + std::to_string(id_));
            return End();
        }
        Flush();
        if (output_.size() < kMaxPendingOutput) Read();
    }

    void Handle(std::string_view line) {
        if (auto response = server_.service.HandleLine(id_, line)) {
            output_.append(*response);
            output_.push_back('\n');
        }
    }

    void Flush() {
        if (writing_ || output_.empty() || !socket_.is_open()) return;
        writing_ = true;
        sending_.swap(output_);
        asio::async_write(socket_, asio::buffer(sending_), [self = shared_from_this()](asio::error_code ec, size_t) {
            self->writing_ = false;
            self->sending_.clear();
            if (ec) return self->End();
            self->Flush();
            if (!self->reading_ && self->output_.size() < kMaxPendingOutput && self->socket_.is_open()) self->Read();
        });
    }

    void End() {
        if (ended_) return;
        ended_ = true;
        Close();
        server_.Closed(shared_from_this());
    }

    Impl& server_;
    asio::ip::tcp::socket socket_;
    ConnectionId id_;
    std::array<char, kReadChunk> chunk_{};
    std::string partial_, output_, sending_;
    bool reading_ = false, writing_ = false, ended_ = false;

    friend struct Impl;
};

void MatchmakerServer::Impl::Accept() {
    acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            if (connections.size() >= service.limits().maxConnections) {
                Engine::LogWarning("Matchmaker: connection limit reached; refusing a connection");
                asio::error_code ignored;
                socket.close(ignored);
            } else {
                asio::error_code ignored;
                socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                auto connection = std::make_shared<Connection>(*this, std::move(socket), nextConnection++);
                connections.insert(connection);
                connection->Start();
            }
        }
        Accept();
    });
}

void MatchmakerServer::Impl::Closed(const std::shared_ptr<Connection>& connection) {
    // a creator's matches go with its connection
    service.Disconnected(connection->id_);
    connections.erase(connection);
}

MatchmakerServer::MatchmakerServer(const std::string& bindAddress, uint16_t port, MatchmakerLimits limits)
    : impl_(std::make_unique<Impl>(bindAddress, port, limits)) {
    impl_->Accept();
}

MatchmakerServer::~MatchmakerServer() {
    for (const auto& c : impl_->connections) c->Close();
}

uint16_t MatchmakerServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void MatchmakerServer::Run() {
    impl_->io.restart();
    impl_->io.run();
}

void MatchmakerServer::Stop() {
    asio::post(impl_->io, [impl = impl_.get()] {
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        for (const auto& c : impl->connections) c->Close();
        impl->io.stop();
    });
}

}  // namespace Services
