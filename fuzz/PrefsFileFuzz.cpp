// A preferences file of any content: it loads or is set aside, and whatever loaded is saved and
// reads back the same.
#include <cstdlib>
#include <filesystem>

#include "FuzzTempFile.h"
#include "engine/core/Device.h"
#include "engine/core/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Device device(Engine::DeviceConfig{.name = "fuzz", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    std::error_code ec;
    std::filesystem::remove(Fuzz::ScratchFolder() / "prefs.json.corrupt", ec);
    const auto file = Fuzz::WriteScratch("prefs.json", data, size);
    Engine::Prefs prefs(file);
    if (!std::filesystem::exists(file)) return 0;  // set aside as corrupt
    prefs.SetInt("fuzz.saved", 1);
    if (!prefs.Save()) std::abort();
    Engine::Prefs again(file);
    if (again.GetInt("fuzz.saved") != 1) std::abort();
    return 0;
}
