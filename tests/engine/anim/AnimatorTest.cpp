#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/core/Viewer.h"

using namespace Engine;

namespace {
struct Soldier : ::testing::Test {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    SceneObject& root = device.CreateObject("Soldier");
    SceneObject& body = device.CreateObject("Body", &root);
    SceneObject& leg = device.CreateObject("LegL", &body);
    Animator& anim = root.AddComponent<Animator>();
    Soldier() {
        anim.AddState("Armature_soldier|A_idle", Pose::Idle, 2);
        anim.AddState("Armature_soldier|A_walk", Pose::Walk, 1);
        anim.AddState("Armature_soldier|A_shoot", Pose::Shoot, 0.5f, false);
        anim.AddState("Armature_soldier|A_dead", Pose::Dead, 1, false);
    }
};
}  // namespace

TEST_F(Soldier, PlaysStatesByNameAndReportsTheCurrentOne) {
    EXPECT_EQ(anim.GetCurrentAnimatorStateInfo(0).name, "") << "no state before the first Play";
    anim.Play("Armature_soldier|A_walk");
    for (int i = 0; i < 5; ++i) device.RunFrame(0.125f);
    auto info = anim.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Armature_soldier|A_walk"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.625f);
    EXPECT_NE(leg.transform().localRotation(), QuatIdentity()) << "walking swings the legs";

    auto log = device.log.Capture();
    anim.Play("Armature_soldier|A_fly");
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Armature_soldier|A_walk")) << "unknown names change nothing";
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Warning, "Animator: no state \"Armature_soldier|A_fly\""));

    anim.Play("Armature_soldier|A_dead");
    for (int i = 0; i < 20; ++i) device.RunFrame(0.125f);
    info = anim.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Armature_soldier|A_dead"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 1) << "a one-shot holds at its end";
    EXPECT_LT(body.transform().up().y, 0.2f) << "a dead soldier lies on the ground";
    EXPECT_EQ(anim.GetCurrentAnimatorStateInfo(3).name, "") << "layers that do not exist report nothing";
}

TEST_F(Soldier, AOneShotWithAnExitStateHandsOverWhenItEnds) {
    anim.SetExitState("Armature_soldier|A_shoot", "Armature_soldier|A_idle");
    anim.Play("Armature_soldier|A_shoot");
    device.RunFrame(0.25f);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Armature_soldier|A_shoot")) << "half-way through the shot";
    device.RunFrame(0.25f);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Armature_soldier|A_idle")) << "back to idle at its end";
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(Soldier, WhereNoOneLooksTheStatesRunButOnlyAPulseMovesTheRig) {
    Viewer::Of(device).looking = false;
    anim.AddState("Pulse", Pose::Pulse, 1);
    anim.Play("Armature_soldier|A_walk");
    for (int i = 0; i < 5; ++i) device.RunFrame(0.125f);
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.625f) << "the state's time goes on";
    EXPECT_EQ(leg.transform().localRotation(), QuatIdentity()) << "no one sees the legs swing";
    anim.Play("Armature_soldier|A_dead");
    for (int i = 0; i < 10; ++i) device.RunFrame(0.125f);
    EXPECT_GT(body.transform().up().y, 0.99f);

    // a pulsing root changes the size colliders and the transform synchroniser read
    anim.Play("Pulse", 0, 0.5f);
    device.RunFrame(0.01f);
    EXPECT_GT(root.transform().localScale().x, 1.2f);
}
