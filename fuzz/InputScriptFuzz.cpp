// An input script of any content: every line is taken as an event or refused with its line
// number, and the events come out in time order.
#include <cstdlib>
#include <string_view>

#include "game/ui/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto script = Ruckmoor::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 1; i < script.events.size(); ++i)
        if (script.events[i].time < script.events[i - 1].time) std::abort();
    return 0;
}
