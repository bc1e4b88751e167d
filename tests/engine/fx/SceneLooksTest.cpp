// The look of a scene as its file gives it: surface patterns, the open-air environment, sprite
// shapes and streaks, and the clear errors of bad fields.
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/MotionStreak.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Environment.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"

using namespace Engine;

// One document carries good and bad fields together. The good ones are read back from the built
// components, the bad ones through the log, so a refused component must not stop the objects and
// components around it from being built.
TEST(SceneLooks, FilesGivePatternsEnvironmentSpritesAndStreaksAndNameBadFields) {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    // The scene text names component types as strings, so both sets are registered before the
    // build has to find them.
    RegisterRenderComponents();
    RegisterFxComponents();
    // Capturing starts before the build because the field errors are logged while it runs. The
    // object "Bad" holds five components with one fault each, and all five messages are expected
    // at the end.
    auto log = device.log.Capture();
    BuildSceneObjects(device, nlohmann::json::parse(R"({ "objects": [
      { "name": "Crate", "components": [ { "type": "MeshRenderer", "pattern": "crate", "patternColor": "#336699",
          "patternScale": 0.3, "castShadows": false } ] },
      { "name": "Lamp", "components": [ { "type": "MeshRenderer", "unlit": true } ] },
      { "name": "Sky", "components": [ { "type": "Environment", "fogStart": 10, "fogEnd": 50, "shadows": false } ] },
      { "name": "Smoke", "components": [ { "type": "ParticleSystem", "shape": "puff", "blend": "additive",
          "endSize": 2, "endTint": [0.5, 0.5, 0.5], "whiteHot": 0.5, "drag": 1, "playOnAwake": false } ] },
      { "name": "Tracer", "components": [ { "type": "MotionStreak", "length": 2, "width": 0.1, "headSize": 0 } ] },
      { "name": "Bad", "components": [
          { "type": "MeshRenderer", "pattern": "marble" },
          { "type": "MeshRenderer", "pattern": "tiles", "patternScale": 0 },
          { "type": "Environment", "fogMax": 2 },
          { "type": "ParticleSystem", "shape": "star" },
          { "type": "ParticleSystem", "whiteHot": 1.5 } ] } ] })"), "Test");
    const auto& crate = *device.FindObject("Crate")->GetComponent<MeshRenderer>();
    EXPECT_EQ(crate.material->pattern, SurfacePattern::Crate);
    // The JSON number 0.3 has no exact binary form, so this comparison allows for rounding. The
    // values 50, 0.5 and 2 below are exact and can be compared directly.
    EXPECT_FLOAT_EQ(crate.material->patternScale, 0.3f);
    EXPECT_FALSE(crate.castShadows);
    EXPECT_TRUE(device.FindObject("Lamp")->GetComponent<MeshRenderer>()->material->unlit);
    const auto& sky = *device.FindObject("Sky")->GetComponent<Environment>();
    EXPECT_EQ(sky.fogEnd, 50);
    EXPECT_FALSE(sky.shadows);
    const auto& smoke = *device.FindObject("Smoke")->GetComponent<ParticleSystem>();
    EXPECT_EQ(smoke.shape, BillboardShape::Puff);
    EXPECT_EQ(smoke.blend, BillboardBlend::Additive);
    EXPECT_EQ(smoke.endTint, Vec3(0.5f));
    EXPECT_EQ(device.FindObject("Tracer")->GetComponent<MotionStreak>()->length, 2);
    // Only the start of each message is compared. The Environment message names two fields
    // although the scene sets just "fogMax": one check covers both, and 2 is over its limit of 1.
    // A "patternScale" of 0 fails because the bound itself is excluded, and a "whiteHot" of 1.5
    // lies outside 0 to 1.
    for (const char* error : {"Scene file: component MeshRenderer: unknown pattern \"marble\"",
                              "Scene file: component MeshRenderer: field \"patternScale\" must be above 0",
                              "Scene file: component Environment: fields \"fogMax\" and \"occlusionStrength\" must be at most 1",
                              "Scene file: component ParticleSystem: unknown shape \"star\"",
                              "Scene file: component ParticleSystem: field \"whiteHot\" must be between 0 and 1"})
        EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, error)) << error;
}
