// What any client may send our HTTP services before its request is handled: the head reader,
// and the header lookups the server makes.
#include <string_view>

#include "services/HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto end = Services::HttpHeadEnd(bytes);
    if (!end) return 0;
    if (const auto request = Services::ReadHttpHead(bytes.substr(0, *end))) {
        (void)request->Header("Content-Length");
        (void)request->Header("transfer-encoding");
    }
    return 0;
}
