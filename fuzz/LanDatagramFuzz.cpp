// A datagram on the LAN discovery port, read both as a host reads it (a broadcast) and as a
// searching device reads it (a response): whatever is taken encodes back to the same bytes.
#include <cstdlib>
#include <cstring>

#include "net/lan/DiscoveryDatagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    // the application id the input carries, so that the reading gets past the header
    int64_t id = 0;
    if (size >= 8) std::memcpy(&id, data, 8);
    (void)Ruckmoor::DecodeBroadcast(datagram, id);
    Ruckmoor::DiscoveryResponseData response;
    if (Ruckmoor::DecodeResponse(datagram, id, response) != Ruckmoor::DatagramFault::None) return 0;
    const Engine::Bytes again = Ruckmoor::EncodeResponse(id, response);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}
