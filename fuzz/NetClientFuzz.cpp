// A host that sends whatever it likes to a client: welcome, scene loads, spawns with any state,
// value changes, calls, ownership changes, despawns, transform states.
#include "NetFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::RunSession(Fuzz::Side::HostileHost, data, size);
    return 0;
}
