// A scene file of any content, loaded the way a device loads a match scene: the document is
// read, its objects and components are built with the game's loaders, and two frames run.
#include "FuzzTempFile.h"
#include "engine/core/Device.h"
#include "game/GameSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ruckmoor::RegisterGameTypes();
    Fuzz::WriteScratch("Fuzzed.json", data, size);
    Engine::Device device(Engine::DeviceConfig{.name = "fuzz",
                                               .manualRealTime = true,
                                               .assetRoot = Fuzz::ScratchFolder(),
                                               .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    Ruckmoor::InstallGameServices(device);
    device.scenes.SetBuildList({{"Fuzzed", "Fuzzed.json"}});
    device.scenes.LoadScene(0);
    device.RunFrame(1.0f / 60);
    device.RunFrame(1.0f / 60);
    return 0;
}
