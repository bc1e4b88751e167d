// What any client may POST to the reference backup host registry: SOAP requests one after
// another ("\n\n" between bodies), so that publishes and fetches meet in one input.
#include <string_view>

#include "engine/core/Device.h"
#include "services/RegistryService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Device device(Engine::DeviceConfig{.name = "fuzz", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    Services::RegistryService service(Services::RegistryConfig{.password = "pw", .operationNamespace = "urn:fuzz"});
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    double now = 0;
    for (size_t at = 0; at <= input.size();) {
        const size_t end = std::min(input.find("\n\n", at), input.size());
        (void)service.Handle(input.substr(at, end - at), now += 10);
        at = end + 2;
    }
    return 0;
}
