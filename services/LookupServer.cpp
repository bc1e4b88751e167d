/*
 * Plugs one stateless function into HttpServer as its handler: methods other than GET get 405, and
 * a GET gets remoteAddress back, whatever its target.
 */
#include "services/LookupServer.h"

namespace Services {

namespace {
HttpResponse Answer(const HttpRequest& request) {
    if (request.method != "GET") return {405, "text/plain", "only GET is served"};
    return {200, "text/plain", request.remoteAddress};
}
}  // namespace

LookupServer::LookupServer(const std::string& bindAddress, uint16_t port, StreamLimits limits)
    : HttpServer(bindAddress, port, Answer, HttpLimits{.stream = limits}, "Lookup") {}

}  // namespace Services
