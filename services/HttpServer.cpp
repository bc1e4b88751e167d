#include "services/HttpServer.h"

#include <charconv>

namespace Services {

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        default: return "Unknown";
    }
}

class HttpSession : public StreamServer::Session {
public:
    HttpSession(const HttpServer::Handler& handler, const HttpLimits& limits) : handler_(handler), limits_(limits) {}

    void Received(std::string_view bytes) override {
        if (answered_) return;  // one request per connection; the rest is not read
        RequestBegun();
        pending_.append(bytes);
        if (!request_) ReadHead();
        if (request_ && !answered_ && pending_.size() >= bodyLength_) {
            request_->body = pending_.substr(0, bodyLength_);
            request_->remoteAddress = remoteAddress();
            HttpResponse response;
            try {
                response = handler_(*request_);
            } catch (const std::exception&) {
                response = {500, "text/plain", "internal error"};
            }
            Answer(response);
        }
    }

private:
    void ReadHead() {
        const auto end = HttpHeadEnd(pending_);
        if (!end) {
            if (pending_.size() > limits_.maxHeadBytes) Answer({431, "text/plain", "request head too large"});
            return;
        }
        if (*end > limits_.maxHeadBytes) return Answer({431, "text/plain", "request head too large"});
        request_ = ReadHttpHead(std::string_view(pending_).substr(0, *end));
        if (!request_) return Answer({400, "text/plain", "malformed request"});
        if (request_->Header("Transfer-Encoding")) return Answer({501, "text/plain", "chunked bodies are not taken"});
        if (const auto length = request_->Header("Content-Length")) {
            const auto [p, ec] = std::from_chars(length->data(), length->data() + length->size(), bodyLength_);
            if (ec != std::errc() || p != length->data() + length->size()) return Answer({400, "text/plain", "bad Content-Length"});
            if (bodyLength_ > limits_.maxBodyBytes) return Answer({413, "text/plain", "request body too large"});
        }
        pending_.erase(0, *end);
    }

    void Answer(const HttpResponse& response) {
        answered_ = true;
        RequestEnded();
        Write("HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
              "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " + std::to_string(response.body.size()) +
              "\r\nConnection: close\r\n\r\n" + response.body);
        CloseAfterWrite();
    }

    const HttpServer::Handler& handler_;
    const HttpLimits& limits_;
    std::string pending_;
    std::optional<HttpRequest> request_;
    size_t bodyLength_ = 0;
    bool answered_ = false;
};

}  // namespace

HttpServer::HttpServer(const std::string& bindAddress, uint16_t port, Handler handler, HttpLimits limits, std::string name)
    : server_(bindAddress, port, limits.stream,
              [handler = std::make_shared<Handler>(std::move(handler)), limits = std::make_shared<HttpLimits>(limits)] {
                  return std::make_unique<HttpSession>(*handler, *limits);
              },
              std::move(name)) {}

}  // namespace Services
