#include <gtest/gtest.h>

#include <cmath>

#include "PresentationFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Screen.h"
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

TEST(EaseClearDistance, GoesInAtOnceAndEasesBackOut) {
    struct Case {
        const char* name;
        float current, clear, fraction, expected;
    };
    const Case cases[] = {
        {"the first frame takes the clear way", -1, 5, 0.1f, 5},
        {"a wall pulls in at once, whatever the fraction", 7, 2, 0.1f, 2},
        {"a clear way is taken back by the fraction", 2, 7, 0.25f, 3.25f},
        {"a full fraction lands on it", 2, 7, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(EaseClearDistance(c.current, c.clear, c.fraction), c.expected, 1e-5f);
    }
}

// A wall between the soldier and the camera's place: the camera stands in front of it, sees the
// soldier, and goes back out once the wall is gone.
struct WalledFollow : FollowFixture {
    WalledFollow() {
        device.AddService<Engine::PhysicsWorld>();
        follow.realDistance = 6;
        follow.Realheight = 1;
        targetObject.transform().SetPosition({0, 1, 0});
        cameraObject.transform().SetPosition({0, 2, -6});
        follow.target = &targetObject;
    }
    Engine::SceneObject& AddWall(Vec3 center, Vec3 size, int layer = Engine::Layers::Default, bool trigger = false) {
        auto& wall = device.CreateObject("Wall");
        wall.transform().SetPosition(center);
        wall.SetLayer(layer);
        auto& box = wall.AddComponent<Engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return wall;
    }
    float Behind() const { return -cameraObject.transform().position().z; }
    /// Nothing solid on the line from the camera to the soldier.
    bool SeesTarget() {
        auto& physics = *device.FindService<Engine::PhysicsWorld>();
        physics.SyncTransforms();
        return !physics.Linecast(cameraObject.transform().position(), targetObject.transform().position(),
                                 Engine::LayerMask::Of(Engine::Layers::Default), Engine::QueryTriggers::Ignore);
    }
};

TEST_F(WalledFollow, AWallBehindTheSoldierPullsTheCameraInFrontOfItThenItEasesBackOut) {
    Frames(2);
    ASSERT_NEAR(Behind(), 6, 1e-3f) << "nothing in the way: the full distance";
    Engine::SceneObject& wall = AddWall({0, 2, -3}, {8, 4, 0.4f});  // its near face at z = -2.8
    Frames(1);
    EXPECT_LT(Behind(), 2.8f - FollowTarget::kProbeRadius + 1e-3f) << "in front of the wall in the same frame";
    EXPECT_GT(Behind(), 1.5f) << "no closer than it must";
    EXPECT_TRUE(SeesTarget());
    device.Destroy(wall);
    Frames(1);
    const float first = Behind();
    EXPECT_LT(first, 5) << "no jump back out";
    Frames(60);
    EXPECT_GT(Behind(), first);
    EXPECT_NEAR(Behind(), 6, 0.05f) << "back at the full distance";
}

TEST_F(WalledFollow, SoldiersTriggersAndOtherLayersDoNotPushTheCamera) {
    AddWall({0, 1.5f, -3}, {2, 2, 2}, 8);  // where the soldiers are
    AddWall({0, 1.5f, -4}, {2, 2, 1}, Engine::Layers::Default, /*trigger=*/true);
    Frames(3);
    EXPECT_NEAR(Behind(), 6, 1e-3f);
}

TEST_F(WalledFollow, ACameraCloseToTheSoldierStaysAtItsNearestInATightCorner) {
    AddWall({0, 2, -0.9f}, {8, 4, 0.2f});
    Frames(2);
    EXPECT_NEAR(glm::distance(cameraObject.transform().position(), targetObject.transform().position()),
                FollowTarget::kNearest, 1e-3f);
}

TEST_F(WalledFollow, APortraitScreenRaisesTheCameraAndLooksAheadOfTheSoldier) {
    Frames(200);
    const float landscapeHeight = cameraObject.transform().position().y;
    const float landscapeDown = -cameraObject.transform().forward().y;
    Engine::Screen::Of(device).width = 720;
    Engine::Screen::Of(device).height = 1280;
    Frames(200);
    EXPECT_NEAR(cameraObject.transform().position().y, landscapeHeight + follow.portraitLift, 1e-2f);
    EXPECT_GT(-cameraObject.transform().forward().y, landscapeDown + 0.2f) << "it looks down at the field";
    // the point looked at lies ahead of the soldier, so the soldier stands in the lower half
    const Vec3 screen = camera.WorldToScreenPoint(targetObject.transform().position());
    EXPECT_LT(screen.y, 1280 * 0.5f);
    EXPECT_GT(screen.y, 1280 * 0.15f);
}
