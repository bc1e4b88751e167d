#include <gtest/gtest.h>

#include <cmath>

#include "PresentationFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "game/presentation/FollowTarget.h"

using namespace Ruckmoor;
using Engine::Vec3;

namespace {

TEST(DampAngle, MovesTheShortWayRound) {
    struct Case {
        const char* name;
        float current, wanted, fraction, expected;
    };
    const Case cases[] = {
        {"350 to 10 goes up through 360", 350, 10, 0.5f, 360},
        {"10 to 350 goes down through 0", 10, 350, 0.5f, 0},
        {"a plain step", 30, 90, 0.25f, 45},
        {"a full step lands on the target", 200, 170, 1, 170},
        {"wanted far beyond 360 still wraps", 5, 730, 1, 10},
        {"no fraction, no move", 123, 300, 0, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DampAngle(c.current, c.wanted, c.fraction), c.expected, 1e-3f);
    }
}

struct FollowFixture : Testing::PresentationFixture {
    Engine::SceneObject& targetObject = device.CreateObject("Turret");
    Engine::SceneObject& cameraObject = device.CreateObject("Main Camera");
    Engine::Camera& camera = cameraObject.AddComponent<Engine::Camera>();
    Engine::SceneObject& listenerObject = device.CreateObject("AudioListener", &cameraObject);
    FollowTarget& follow = MakeFollow();

    FollowTarget& MakeFollow() {
        listenerObject.AddComponent<Engine::AudioListener>();
        cameraObject.transform().SetPosition({0, 10, -10});
        cameraObject.transform().LookAt({0, 0, 0});
        auto& f = cameraObject.AddComponent<FollowTarget>();
        f.distance = 4;
        f.realDistance = 2;
        return f;
    }
    float CameraYaw() const { return cameraObject.transform().eulerAngles().y; }
    void TurnTarget(float yaw) { targetObject.transform().SetRotation(Engine::QuatFromYaw(yaw)); }
};

TEST_F(FollowFixture, FirstFrameTakesTheCameraAndPutsTheListenerAhead) {
    const Vec3 start = cameraObject.transform().position();
    const Vec3 ahead = start + cameraObject.transform().forward() * 4.0f;
    Frames(1);
    EXPECT_EQ(follow.cam.Get(), &camera);
    EXPECT_EQ(follow.camTransform, &cameraObject.transform());
    EXPECT_NEAR(glm::distance(listenerObject.transform().position(), ahead), 0, 1e-4f);
    EXPECT_EQ(cameraObject.transform().position(), start) << "without a target the camera stands still";
    follow.target = &targetObject;
    Frames(60);
    // the listener rides along at its offset in front of the camera
    const Vec3 expected = cameraObject.transform().position() + cameraObject.transform().forward() * 4.0f;
    EXPECT_NEAR(glm::distance(listenerObject.transform().position(), expected), 0, 1e-3f);
}

TEST_F(FollowFixture, TurningFrom350To10PassesThroughZeroNotBackRound) {
    TurnTarget(350);
    follow.target = &targetObject;
    Frames(200);
    ASSERT_NEAR(CameraYaw(), 350, 0.01f);
    TurnTarget(10);
    bool crossedZero = false;
    float previous = CameraYaw();
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        const float yaw = CameraYaw();
        // every yaw on the way lies on the short arc 350..360..10
        EXPECT_TRUE(yaw >= 349.99f || yaw <= 10.01f) << "frame " << i << ": " << yaw;
        if (previous > 300 && yaw < 60) crossedZero = true;
        previous = yaw;
    }
    EXPECT_TRUE(crossedZero);
    EXPECT_NEAR(CameraYaw(), 10, 0.01f);
    // placed realDistance behind the target along its yaw, looking at it
    const Vec3 offset = targetObject.transform().position() - cameraObject.transform().position();
    EXPECT_NEAR(std::hypot(offset.x, offset.z), 2, 1e-3f);
}

TEST_F(FollowFixture, HeightEasesToRealheightAboveTheTarget) {
    targetObject.transform().SetPosition({5, 2, 5});
    follow.Realheight = 3.5f;
    follow.target = &targetObject;
    Frames(1);
    const float first = cameraObject.transform().position().y;
    // one frame moves a fraction 2 x 0.0625 of the way from 10 down to 5.5
    EXPECT_NEAR(first, 10 - (10 - 5.5f) * 0.125f, 1e-3f);
    Frames(200);
    EXPECT_NEAR(cameraObject.transform().position().y, 5.5f, 1e-3f);
    follow.target.Reset();
    const Vec3 resting = cameraObject.transform().position();
    targetObject.transform().SetPosition({-5, 0, 0});
    Frames(5);
    EXPECT_EQ(cameraObject.transform().position(), resting);
}

TEST_F(FollowFixture, HidingTheMaskTwiceAndShowingItOnceShowsTheLayers) {
    follow.respawnMask = Engine::LayerMask::Of(8) | Engine::LayerMask::Of(9);
    Frames(1);
    camera.cullingMask = ~0u;
    follow.HideMask(true);
    follow.HideMask(true);
    EXPECT_FALSE(camera.DrawsLayer(8));
    EXPECT_FALSE(camera.DrawsLayer(9));
    EXPECT_TRUE(camera.DrawsLayer(0));
    follow.HideMask(false);
    EXPECT_EQ(camera.cullingMask, ~0u);
}

}  // namespace
