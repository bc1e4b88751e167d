// A settings file of any content, and every typed read of every key it holds.
#include "FuzzTempFile.h"
#include "engine/core/Device.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Settings.h"

// Loads the bytes as settings, then parses them again only to learn which keys to ask for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Device device(Engine::DeviceConfig{.name = "fuzz", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    Engine::Settings settings;
    if (!settings.LoadFile(Fuzz::WriteScratch("config.json", data, size))) return 0;
    nlohmann::json doc;
    try {
        doc = Engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Engine::JsonError&) {
        // An uncaught exception would count as a crash, so refused text ends the run normally.
        return 0;
    }
    // Every getter runs on each key whatever its value's type, so mismatches such as GetInt on
    // text are covered too.
    for (const auto& [key, value] : doc.items()) {
        (void)settings.GetString(key), (void)settings.GetInt(key, 0), (void)settings.GetDouble(key, 0);
        (void)settings.GetBool(key, false), (void)settings.Describe(key);
    }
    return 0;
}
