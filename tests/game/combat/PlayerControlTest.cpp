// Steering and aiming on the owning device, and the turret's way to the server and the others.
#include <gtest/gtest.h>

#include <limits>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/SoldierStates.h"
#include "game/presentation/FollowTarget.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIJoystick.h"
#include "tests/game/combat/SoldierWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::SoldierWorld;

namespace {

std::string State(Player& p) {
    return SoldierWorld::On(p.device(), [&] { return p.anim->GetCurrentAnimatorStateInfo(0).name; });
}

TEST(PlayerControlTest, TheStickCentreWalksStraightAtFullSpeedAndAPushTurnsByTheFeel) {
    SoldierWorld world(0);
    Player& own = SoldierWorld::OwnInWorldAxes(world.host());
    const Engine::Vec3 start = SoldierWorld::On(world.host(), [&] { return own.transform().position(); });
    world.Hold(world.host(), 1.0f, [&] { own.Move({0, 0}); });
    SoldierWorld::On(world.host(), [&] {
        const Engine::Vec3 moved = own.transform().position() - start;
        EXPECT_NEAR(moved.z, own.moveSpeed * 1.0f, 0.05f) << "forward (+z) at moveSpeed";
        EXPECT_NEAR(moved.x, 0, 1e-4f);
        EXPECT_NEAR(SoldierWorld::Yaw(own.transform()), 0, 1e-3f) << "the zero vector never turns";
        // one frame pushing right turns a thirtieth of the way at the default feel (0.1 x 10 x 1/30)
        own.Move(SoldierWorld::Stick(90));
        EXPECT_NEAR(SoldierWorld::Yaw(own.transform()), 3, 0.01f);
        EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 3, 0.01f) << "unaimed, the turret turns with the body";
    });
}

// The turret is the body's child: an aim sets its world yaw, and the body then carries it round.
// Another device sees the same: the aim as sent, then the body's turns.
TEST(PlayerControlTest, TheTurretTurnsWithTheBodyUnlessAimed) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& own = SoldierWorld::OwnInWorldAxes(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), own);
    ASSERT_NE(onHost, nullptr);
    SoldierWorld::On(c, [&] { own.RotateTurret(SoldierWorld::Stick(40)); });
    ASSERT_TRUE(world.StepUntil([&] { return onHost->turretRotation == 40; }, 30));
    world.Hold(c, 1.0f, [&] { own.Move(SoldierWorld::Stick(90)); });  // the body turns right
    const float body = SoldierWorld::On(c, [&] { return SoldierWorld::Yaw(own.transform()); });
    ASSERT_GT(body, 30.0f);
    SoldierWorld::On(c, [&] { EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 40 + body, 0.05f) << "carried by the body"; });
    ASSERT_TRUE(world.StepUntil([&] {
        return SoldierWorld::On(world.host(), [&] { return std::abs(SoldierWorld::Yaw(onHost->transform()) - body) < 0.5f; });
    }, 60)) << "the pose reaches the host";
    SoldierWorld::On(world.host(), [&] {
        EXPECT_NEAR(SoldierWorld::Yaw(*onHost->turret), 40 + body, 0.5f) << "the host's copy turns with it too";
    });
    SoldierWorld::On(c, [&] { own.RotateTurret(SoldierWorld::Stick(10)); });
    SoldierWorld::On(c, [&] { EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 10, 0.01f) << "an aim is a world yaw again"; });
}

TEST(PlayerControlTest, WalkingAndStoppingSwitchBetweenIdleAndWalk) {
    SoldierWorld world(0);
    Player& own = SoldierWorld::Own(world.host());
    EXPECT_EQ(State(own), SoldierStates::idle) << "the local player is not set walking at its spawn";
    SoldierWorld::On(world.host(), [&] { own.Move({0, 1}); });
    EXPECT_EQ(State(own), SoldierStates::walk);
    SoldierWorld::On(world.host(), [&] {
        own.rb->velocity = {1, 0, 0};
        own.MoveEnd();
        EXPECT_EQ(own.rb->velocity, Engine::Vec3(0));
    });
    EXPECT_EQ(State(own), SoldierStates::idle);
    SoldierWorld::On(world.host(), [&] { own.ShootNow(); });
    EXPECT_EQ(State(own), SoldierStates::shoot) << "the fire button plays the shot";
    SoldierWorld::On(world.host(), [&] { own.Move({0, 1}); });
    EXPECT_EQ(State(own), SoldierStates::shoot) << "only idle turns into walking";
    world.Step(15);
    EXPECT_EQ(State(own), SoldierStates::idle) << "the shot ends in idle";
}

TEST(PlayerControlTest, TheTurretSendsOnlyTurnsOverFiveDegreesAndAtMostEverySendRate) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& own = SoldierWorld::OwnInWorldAxes(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), own);
    ASSERT_NE(onHost, nullptr);
    auto aim = [&](float degrees) { SoldierWorld::On(c, [&] { own.RotateTurret(SoldierWorld::Stick(degrees)); }); };
    auto serverSees = [&](int value) { return world.StepUntil([&] { return onHost->turretRotation == value; }, 30); };

    aim(10.5f);
    ASSERT_TRUE(serverSees(10)) << "whole degrees, truncated";
    world.Step(4);  // past the send rate
    aim(14.2f);
    SoldierWorld::On(c, [&] { EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 14, 0.01f) << "the owner's turret turns at once"; });
    EXPECT_FALSE(serverSees(14)) << "a turn of 4 degrees is not sent";
    aim(16.9f);
    aim(40);  // in the same frame: within the send rate of the last send
    SoldierWorld::On(c, [&] { EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 40, 0.01f); });
    ASSERT_TRUE(serverSees(16));
    world.Step(6);
    EXPECT_EQ(onHost->turretRotation, 16) << "at most one send every 0.1 s";
    aim(40);
    ASSERT_TRUE(serverSees(40));
    world.Step(3);
    SoldierWorld::On(world.host(), [&] { EXPECT_NEAR(SoldierWorld::Yaw(*onHost->turret), 40, 0.01f) << "others turn it"; });
    aim(40);
    SoldierWorld::On(c, [&] { own.RotateTurret({0, 0}); });
    SoldierWorld::On(c, [&] { EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 40, 0.01f) << "the zero vector keeps the pose"; });
}

TEST(PlayerControlTest, TheServerRefusesTurretCallsFromOthersAndWrapsAnyAngle) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& own = SoldierWorld::Own(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), own);
    Player* hostOnClient = SoldierWorld::CopyOn(c, SoldierWorld::Own(world.host()));
    ASSERT_TRUE(onHost && hostOnClient);
    world.log(1).Clear();
    SoldierWorld::On(c, [&] { hostOnClient->RotateTurretServerRpc(90); });
    world.Step(10);
    EXPECT_TRUE(world.log(1).Contains(Engine::LogLevel::Error, "Only the owner can invoke a ServerRpc that requires ownership!"));
    EXPECT_EQ(SoldierWorld::Own(world.host()).turretRotation, 0) << "another client's character does not turn";
    struct Case { int32_t sent, stored; };
    const Case cases[] = {{719, 719}, {400, 400}, {800, 80}, {-1, 359}, {-720, 0}, {1081, 1},
                          {std::numeric_limits<int32_t>::max(), 127}, {std::numeric_limits<int32_t>::min(), 232}, {3, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sent);
        SoldierWorld::On(c, [&] { own.RotateTurretServerRpc(k.sent); });
        EXPECT_TRUE(world.StepUntil([&] { return onHost->turretRotation == k.stored; }, 30)) << onHost->turretRotation.Value();
    }
    EXPECT_FALSE(world.log(0).ContainsPrefix(Engine::LogLevel::Warning, "Client 1, Player1: turret")) << "no angle is refused";
}

TEST(PlayerControlTest, NoControlWorksWhileTheCharacterIsDeadOrTheMatchIsOver) {
    SoldierWorld world(0);
    Engine::Device& h = world.host();
    Player& own = SoldierWorld::OwnInWorldAxes(h);
    auto tryEverything = [&] {
        own.Move(SoldierWorld::Stick(90));
        own.RotateTurret(SoldierWorld::Stick(90));
        own.ShootBegin();
        own.Shoot();
    };
    struct Case { const char* name; std::function<void()> stop, resume; };
    const Case cases[] = {
        {"dead (hidden)", [&] { own.gameObject().SetActive(false); }, [&] { own.gameObject().SetActive(true); }},
        {"the match is over", [&] { GameManager::GetInstance()->score.Set(1, 50); },
         [&] { GameManager::GetInstance()->score.Set(1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierWorld::On(h, c.stop);
        const auto before = SoldierWorld::On(h, [&] { return std::make_pair(own.transform().position(), own.nextFire); });
        world.Hold(h, 1.0f, [&] { tryEverything(); });
        SoldierWorld::On(h, [&] {
            EXPECT_EQ(own.transform().position(), before.first);
            EXPECT_EQ(own.nextFire, before.second);
            EXPECT_NEAR(SoldierWorld::Yaw(*own.turret), 0, 0.01f);
        });
        EXPECT_EQ(own.turretRotation, 0);
        EXPECT_EQ(own.tally().shots, 0);
        SoldierWorld::On(h, c.resume);
    }
    world.Hold(h, 0.5f, [&] { tryEverything(); });
    EXPECT_EQ(own.turretRotation, 90) << "alive and playing, the same calls work";
}

// The HUD's two sticks, as the match scene gives them to the match manager.
struct Sticks {
    UIJoystick* move = nullptr;
    UIJoystick* aim = nullptr;
};
Sticks AddHud(Engine::Device& d, bool fireButton) {
    return SoldierWorld::On(d, [&] {
        Engine::SceneObject& hud = d.CreateObject("HUD");
        auto& ui = hud.AddComponent<UIGame>();
        Sticks sticks{&d.CreateObject("MoveStick", &hud).AddComponent<UIJoystick>(),
                      &d.CreateObject("AimStick", &hud).AddComponent<UIJoystick>()};
        sticks.aim->StationaryThumb = fireButton;
        ui.controls = {sticks.move, sticks.aim};
        ui.Follow(*GameManager::GetInstance());
        return sticks;
    });
}

TEST(PlayerControlTest, TheHudsSticksSteerAimAndFireTheLocalPlayer) {
    for (const bool fireButton : {false, true}) {
        SCOPED_TRACE(fireButton ? "aim stick as a fire button" : "moving aim stick");
        SoldierWorld world(1, false);
        Engine::Device& c = world.client(0);
        world.Join(0, false);
        Sticks sticks;
        ASSERT_TRUE(world.StepUntil([&] {
            if (!SoldierWorld::On(c, [] { return GameManager::GetInstance() != nullptr; })) return false;
            sticks = AddHud(c, fireButton);
            return true;
        }));
        ASSERT_TRUE(world.StepUntil([&] { return SoldierWorld::Admitted(c); }));
        Player& own = SoldierWorld::OwnInWorldAxes(c);
        Player* onHost = SoldierWorld::CopyOn(world.host(), own);
        Engine::PointerEventData press;
        const Engine::Vec3 start = SoldierWorld::On(c, [&] { return own.transform().position(); });
        SoldierWorld::On(c, [&] {
            sticks.move->OnBeginDrag(press);
            sticks.move->position = {0, 0.5f};  // half a push walks at full speed
            if (fireButton) {
                sticks.aim->OnPointerDown(press);
            } else {
                sticks.aim->OnBeginDrag(press);
                sticks.aim->position = {1, 0};
            }
        });
        world.Step(36);  // 1.2 s
        SoldierWorld::On(c, [&] {
            sticks.move->OnEndDrag();
            sticks.aim->OnEndDrag();
        });
        world.Step(10);
        SoldierWorld::On(c, [&] {
            EXPECT_NEAR(own.transform().position().z - start.z, own.moveSpeed * 1.2f, 0.3f);
            EXPECT_EQ(own.anim->GetCurrentAnimatorStateInfo(0).name, SoldierStates::idle) << "the release stops the walk";
        });
        if (fireButton) {
            EXPECT_EQ(onHost->tally().shots, 1) << "one press, one shot";
            EXPECT_EQ(own.turretRotation, 0) << "a fire button does not aim";
        } else {
            EXPECT_EQ(onHost->tally().shots, 2) << "a drag of 1.2 s fires twice";
            EXPECT_EQ(onHost->turretRotation, 90) << "the aim stick turns the turret";
        }
        // a further local character binds nothing more
        SoldierWorld::On(c, [&] {
            const size_t before = sticks.move->onDrag.SubscriberCount();
            SoldierWorld::CopyOn(c, SoldierWorld::Own(world.host()))->OnStartLocalPlayer();
            EXPECT_EQ(sticks.move->onDrag.SubscriberCount(), before);
        });
    }
}

TEST(PlayerControlTest, SticksAreReadInTheFollowCamerasFrame) {
    SoldierWorld world(0);
    Engine::Device& h = world.host();
    Player& own = SoldierWorld::Own(h);
    FollowTarget* follow = SoldierWorld::On(h, [&] { return own.camFollow.Get(); });
    ASSERT_NE(follow, nullptr) << "the local player takes the main camera's follower";
    SoldierWorld::On(h, [&] { EXPECT_EQ(follow->target.Get(), &own.turret->gameObject()) << "it follows the turret"; });
    world.Step();
    // the camera stops following and looks east: "up" on a stick now means east
    SoldierWorld::On(h, [&] {
        follow->target.Reset();
        follow->camTransform->SetRotation(Engine::QuatFromEuler({50, 90, 0}));
    });
    const Engine::Vec3 start = SoldierWorld::On(h, [&] { return own.transform().position(); });
    world.Hold(h, 2.0f, [&] {
        own.Move({0, 1});
        own.RotateTurret({0, 1});
    });
    EXPECT_EQ(own.turretRotation, 90);
    SoldierWorld::On(h, [&] {
        const Engine::Vec3 moved = own.transform().position() - start;
        EXPECT_GT(moved.x, 5) << "the soldier turned east as it walked";
        EXPECT_GT(SoldierWorld::Yaw(own.transform()), 60);
    });
}

}  // namespace
