#pragma once
// One HTTP GET or POST on libcurl's multi interface, advanced once per frame by Poll (never
// blocking). Certificates are validated as curl does by default.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The URL names this machine by a loopback host (127.0.0.0/8, [::1], localhost): such a request
/// bypasses any proxy from the environment (local services, tests).
bool IsLoopbackUrl(std::string_view url);

struct HttpOptions {
    std::vector<std::string> headers;  ///< "Name: value"
    /// Bypass any proxy from the environment (loopback services in tests).
    bool noProxy = false;
    long timeoutSeconds = 30;  ///< [Units: s] the whole transfer
};

class HttpRequest {
public:
    static std::unique_ptr<HttpRequest> Get(const std::string& url, HttpOptions options = {});
    static std::unique_ptr<HttpRequest> Post(const std::string& url, std::string body, HttpOptions options = {});
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;

    /// Advances the transfer; true once it has finished (successfully or not).
    bool Poll();
    bool finished() const { return finished_; }
    /// The transfer completed (any HTTP status); otherwise `error` says why not.
    bool succeeded() const { return finished_ && error_.empty(); }
    long status() const { return status_; }
    const std::string& body() const { return body_; }
    const std::string& error() const { return error_; }

private:
    HttpRequest(const std::string& url, const std::string* postBody, const HttpOptions& options);
    static size_t OnData(char* data, size_t size, size_t count, void* self);

    void* multi_ = nullptr;
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    std::string postBody_;
    std::string body_;
    std::string error_;
    long status_ = 0;
    bool finished_ = false;
};

}  // namespace Engine
