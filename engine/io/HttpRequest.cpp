/*
 * Drives one HTTP transfer through a curl multi handle that holds a single easy handle. The
 * constructor sets up the whole request, but nothing is sent until Poll runs; Poll moves the
 * transfer on, curl hands the answer to OnData piece by piece, and the final message from curl
 * sets the status, the error and `finished_`. A failure to set up is reported the same way, as a
 * request that has already finished with an error. The object's address is given to curl, so it
 * must stay where it was created, which the factories ensure by returning a unique_ptr.
 */
#include "engine/io/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/io/IpAddress.h"

namespace Engine {

namespace {

constexpr size_t kMaxBody = 4 << 20;  // answers beyond this are refused, not buffered

void InitialiseCurlOnce() {
    // curl_global_init has to come before other curl use; call_once makes threads that arrive
    // together wait until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool IsLoopbackUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    const size_t at = url.rfind('@', authorityEnd);
    if (at != std::string_view::npos && at >= hostStart) hostStart = at + 1;
    const std::string_view authority = url.substr(hostStart, authorityEnd - hostStart);
    // Tested before the cut at the first colon, which would leave only "[" of an IPv6 host. After
    // the bracket only the end or a port may follow.
    if (authority.rfind("[::1]", 0) == 0) return authority.size() == 5 || authority[5] == ':';
    const std::string_view host = authority.substr(0, authority.find(':'));
    // The "127." prefix counts only for text that is an address; a host name such as "127.example"
    // does not pass.
    const auto address = CanonicalIpAddress(host);
    return host == "localhost" || (address && address->rfind("127.", 0) == 0);
}

std::unique_ptr<HttpRequest> HttpRequest::Get(const std::string& url, HttpOptions options) {
    return std::unique_ptr<HttpRequest>(new HttpRequest(url, nullptr, options));
}

std::unique_ptr<HttpRequest> HttpRequest::Post(const std::string& url, std::string body, HttpOptions options) {
    return std::unique_ptr<HttpRequest>(new HttpRequest(url, &body, options));
}

HttpRequest::HttpRequest(const std::string& url, const std::string* postBody, const HttpOptions& options) {
    InitialiseCurlOnce();
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    // Stored before the check, so that the destructor releases whichever handle was created when
    // the other one failed.
    multi_ = multi;
    easy_ = easy;
    if (!multi || !easy) {
        error_ = "the HTTP client could not be created";
        finished_ = true;
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Keeps curl from using signals for its timeouts, which would disturb the other threads of the
    // process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // an answer from outside must not steer the client to files or other protocols
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (options.noProxy) curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_slist* headers = nullptr;
    for (const auto& header : options.headers) headers = curl_slist_append(headers, header.c_str());
    // curl keeps the pointer to this list and does not copy it, so the list lives until the
    // destructor.
    headerList_ = headers;
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (postBody) {
        // CURLOPT_POSTFIELDS does not copy the data either, and `postBody` points to a parameter
        // of Post that is gone once Post returns. The explicit size lets a body contain zero
        // bytes.
        postBody_ = *postBody;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody_.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody_.size()));
    }
    curl_multi_add_handle(multi, easy);
}

HttpRequest::~HttpRequest() {
    // The easy handle leaves the multi handle before either is cleaned up, and the header list
    // goes last because the easy handle refers to it.
    if (multi_ && easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

size_t HttpRequest::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const size_t bytes = size * count;
    // Checked before appending, so `body_` never exceeds 4194304 bytes; an answer of exactly that
    // size still passes.
    if (request->body_.size() + bytes > kMaxBody) return 0;  // curl ends the transfer with an error
    request->body_.append(data, bytes);
    return bytes;
}

bool HttpRequest::Poll() {
    // Also covers a failed setup, where a handle may be null: `finished_` is already set, so no
    // null handle reaches curl below.
    if (finished_) return true;
    auto* multi = static_cast<CURLM*>(multi_);
    // a few rounds while the sockets are ready at once (a loopback connect, a quick answer), so
    // that a request takes fewer frames; never a wait
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        int running = 0;
        const CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK) {
            error_ = curl_multi_strerror(code);
            finished_ = true;
            return true;
        }
        int ready = 0;
        // With a timeout of 0 the wait only asks which sockets are ready. Another round follows
        // only if the transfer still runs and a socket has something to do; otherwise the next
        // Poll goes on.
        if (running == 0 || curl_multi_wait(multi, nullptr, 0, 0, &ready) != CURLM_OK || ready == 0) break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Only a failed transfer sets an error. A 404 answer is a completed transfer, so `error_`
        // stays empty and the caller has to look at the status.
        if (message->data.result != CURLE_OK) error_ = curl_easy_strerror(message->data.result);
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status_);
        finished_ = true;
    }
    return finished_;
}

}  // namespace Engine
