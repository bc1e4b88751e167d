#pragma once
// A device stepped by hand for the effects' tests, and what a source would hand the renderer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Device.h"
#include "engine/render/RenderRegistry.h"

namespace Engine::Testing {

struct FxFixture : ::testing::Test {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};

    static std::vector<Billboard> Drawn(const IBillboardSource& source) {
        std::vector<Billboard> out;
        source.CollectBillboards(out);
        return out;
    }
};

}  // namespace Engine::Testing
