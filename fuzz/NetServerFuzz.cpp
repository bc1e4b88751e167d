// A client that sends whatever it likes to a host: hello, scene acknowledgements, calls with any
// payload, transform states.
#include "NetFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::RunSession(Fuzz::Side::HostileClient, data, size);
    return 0;
}
