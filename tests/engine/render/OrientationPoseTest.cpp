// The second pose of a menu camera: which one the screen's shape picks, and the slow sway about it.
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/render/OrientationPose.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

float YawOf(const Transform& t) { return EulerFromQuat(t.localRotation()).y; }

TEST(OrientationPoseTest, TheScreenPicksThePoseAndTheSwayTurnsAboutIt) {
    struct Case {
        const char* name;
        int width, height;
        float swayPeriod;
        Vec3 position;  ///< expected after the frames
        float yaw;      ///< [Units: degrees] expected after half a period (or any time without sway)
    };
    const Case cases[] = {
        {"landscape, still", 1280, 720, 0, Vec3(1, 2, 3), 10},
        {"portrait, still", 720, 1280, 0, Vec3(4, 5, 6), 0},
        {"landscape, at the far end of the swing", 1280, 720, 4, Vec3(1, 2, 3), 13},
        {"portrait, at the far end of the swing", 720, 1280, 4, Vec3(4, 5, 6), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
        Device::Scope scope{device};
        Screen::Of(device) = Screen{c.width, c.height};
        device.BeginConstruction();
        SceneObject& obj = device.CreateObject("Camera");
        obj.transform().SetLocalPosition(Vec3(1, 2, 3));
        obj.transform().SetLocalRotation(QuatFromEuler(Vec3(0, 10, 0)));
        auto& pose = obj.AddComponent<OrientationPose>();
        pose.portraitPosition = Vec3(4, 5, 6);
        pose.sway = Vec3(0, 3, 0);
        pose.swayPeriod = c.swayPeriod;
        device.EndConstruction();
        for (int i = 0; i < 4; ++i) device.RunFrame(0.5f);  // two seconds: half of the 4 s swing
        EXPECT_NEAR(glm::distance(obj.transform().localPosition(), c.position), 0, 1e-4f);
        EXPECT_NEAR(YawOf(obj.transform()), c.yaw, 1e-2f);
    }
}

}  // namespace
