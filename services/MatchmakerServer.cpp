/*
 * Cuts each connection's byte stream into lines and passes them to one MatchmakerService that the
 * sessions share. The factory lambda in Impl makes a LineSession for StreamServer; Received takes
 * the bytes, Handle writes the answers, and Ended tells the service to drop what belonged to that
 * connection id. The public class only forwards to Impl.
 */
#include "services/MatchmakerServer.h"

#include "engine/core/Log.h"
#include "services/StreamServer.h"

namespace Services {

namespace {

StreamLimits StreamLimitsOf(const MatchmakerLimits& limits) {
    return StreamLimits{.maxConnections = limits.maxConnections,
                        .maxConnectionsPerAddress = limits.maxConnectionsPerAddress,
                        .idleTimeout = limits.idleTimeout,
                        .requestTimeout = limits.lineTimeout};
}

// One client's connection: lines in, answers out; its matches go with it.
class LineSession : public StreamServer::Session {
public:
    explicit LineSession(MatchmakerService& service) : service_(service) {}

    void Received(std::string_view bytes) override {
        size_t lineStart = 0;
        // Lines need not match the pieces that arrive: "ab" followed by "c\nde" handles "abc" and
        // leaves "de" in partial_ for the next call.
        for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', lineStart)) {
            const std::string_view piece = bytes.substr(lineStart, at - lineStart);
            if (partial_.empty()) {
                Handle(piece);
            } else {
                partial_.append(piece);
                Handle(partial_);
                partial_.clear();
            }
            lineStart = at + 1;
        }
        partial_.append(bytes.substr(lineStart));
        // Bounds what a client can make partial_ hold by sending bytes without a line feed.
        if (partial_.size() > service_.limits().maxLineLength) {
            Engine::LogWarning("Matchmaker: line longer than " + std::to_string(service_.limits().maxLineLength) +
                               " bytes; closing connection " + std::to_string(connectionId()));
            return Close();
        }
        // Only an unfinished line counts as a request under way; between lines the line time-out
        // must not run.
        if (partial_.empty()) RequestEnded();
        else RequestBegun();
    }

    void Ended() override { service_.Disconnected(connectionId()); }

private:
    void Handle(std::string_view line) {
        // Without a response nothing is written, not even a line feed.
        if (auto response = service_.HandleLine(connectionId(), line)) {
            Write(*response);
            Write("\n");
        }
    }

    MatchmakerService& service_;
    std::string partial_;
};

}  // namespace

// The session factory captures this, so an Impl must keep its address; impl_ holds it on the heap.
struct MatchmakerServer::Impl {
    Impl(const std::string& bindAddress, uint16_t port, MatchmakerLimits limits)
        : service(limits),
          server(bindAddress, port, StreamLimitsOf(limits), [this] { return std::make_unique<LineSession>(service); },
                 "Matchmaker") {}
    MatchmakerService service;  // outlives the server, whose last connections still report to it
    StreamServer server;
};

MatchmakerServer::MatchmakerServer(const std::string& bindAddress, uint16_t port, MatchmakerLimits limits)
    : impl_(std::make_unique<Impl>(bindAddress, port, limits)) {}

MatchmakerServer::~MatchmakerServer() = default;

uint16_t MatchmakerServer::port() const { return impl_->server.port(); }
void MatchmakerServer::Run() { impl_->server.Run(); }
void MatchmakerServer::Stop() { impl_->server.Stop(); }

}  // namespace Services
