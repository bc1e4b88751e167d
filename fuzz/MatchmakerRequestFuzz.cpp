// What any client may send the reference matchmaking server: request lines, one after another
// on up to four connections, so that matches are created, changed, listed with filters and
// dropped within one input. A line whose first byte has its top bit set names its connection
// (bits 5 and 6) and, with bit 4, closes that connection instead of sending.
#include <string_view>

#include "engine/core/Device.h"
#include "services/MatchmakerService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Device device(Engine::DeviceConfig{.name = "fuzz", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    Services::MatchmakerService service(Services::MatchmakerLimits{.maxMatchesPerConnection = 4});
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    while (at < input.size()) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        std::string_view line = input.substr(at, end - at);
        at = end + 1;
        const unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
        if (!(first & 0x80)) {
            (void)service.HandleLine(1, line);
            continue;
        }
        const Services::ConnectionId connection = 1 + ((first >> 5) & 3);
        line.remove_prefix(1);
        if (first & 0x10) service.Disconnected(connection);
        else (void)service.HandleLine(connection, line);
    }
    return 0;
}
