// The address lookup service's answer body, read as the device's public address: what is taken
// is a canonical address that reads back as itself.
#include <cstdlib>
#include <string_view>

#include "engine/io/IpAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto address = Engine::CanonicalIpAddress(body);
    if (address && Engine::CanonicalIpAddress(*address) != address) std::abort();
    return 0;
}
