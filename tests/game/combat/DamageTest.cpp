// Damage, death and respawn on several devices: the shield and health books, the kill and its
// credit, the death screen with its countdown, the respawn at the team's spawn area, the
// deciding kill, late joiners, refused respawn requests and each device's count of its own player's kills.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "game/combat/LifeRules.h"
#include "engine/ui/Text.h"
#include "game/presentation/FollowTarget.h"
#include "game/ui/UIGame.h"
#include "tests/game/combat/CombatWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::CombatWorld;
using Ruckmoor::Testing::DisplayLog;

namespace {

constexpr float kDt = CombatWorld::kDt;

bool ShownAlive(Engine::Device& d, const Player& character) {
    Player* copy = CombatWorld::CopyOn(d, character);
    return copy && CombatWorld::On(d, [&] { return copy->gameObject().activeSelf(); });
}

bool EveryDevice(CombatWorld& world, const std::function<bool(Engine::Device&)>& check) {
    for (int i = 0; i < world.DeviceCount(); ++i)
        if (!check(world.device(i))) return false;
    return true;
}

// The follow camera of the device's scene, given to its local player.
FollowTarget& CameraOf(Player& local) {
    return *CombatWorld::On(local.device(), [&] {
        auto* camera = local.device().FindObject("Main Camera")->GetComponent<FollowTarget>();
        local.camFollow = camera;
        return camera;
    });
}

TEST(DamageTest, TheShieldAbsorbsWholeHitsAndHealthRunsOutAtZero) {
    CombatWorld world(1);
    Player& host = CombatWorld::Own(world.host());
    Player& victim = CombatWorld::Own(world.client(0));
    Player* onHost = CombatWorld::CopyOn(world.host(), victim);
    struct Step { const char* name; int damage; int shield, health; bool dead; };
    const Step steps[] = {
        {"a shield point takes the hit", 3, 1, 10, false},
        {"the last shield point too", 3, 0, 10, false},
        {"then health falls", 3, 0, 7, false},
        {"a hit of 0 changes nothing", 0, 0, 7, false},
        {"7 and a hit of 7 is lethal: 0 is not above 0", 7, 0, 10, true},
    };
    CombatWorld::On(world.host(), [&] { onHost->shield = 2; });
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        world.Hurt(victim, s.damage, &host);
        ASSERT_TRUE(world.StepUntil([&] { return victim.shield == s.shield && victim.health == s.health; }, 30))
            << "shield " << victim.shield.Value() << " health " << victim.health.Value();
        EXPECT_EQ(victim.dead.Value(), s.dead);
    }
    EXPECT_EQ(host.damageDealt, 10) << "the health the shooter's hits took";
    // a shield absorbs a hit of any size
    world.Step(200);
    ASSERT_FALSE(victim.dead.Value());
    CombatWorld::On(world.host(), [&] { onHost->shield = 1; });
    world.Hurt(victim, 100, &host);
    ASSERT_TRUE(world.StepUntil([&] { return victim.shield == 0; }, 30));
    EXPECT_EQ(victim.health, 10);
}

TEST(DamageTest, AKillScoresHidesTheVictimShowsTheKillerAndBringsItBackAtItsSpawnArea) {
    CombatWorld world(2);  // host and the second client play for team 0, the first client for team 1
    Player& host = CombatWorld::Own(world.host());
    Engine::Device& c = world.client(0);
    Player& victim = CombatWorld::Own(c);
    ASSERT_EQ(victim.teamIndex, 1);
    DisplayLog& shown = world.Watch(1);
    FollowTarget& camera = CameraOf(victim);
    world.Place(host, {0, CombatWorld::kHeight, 0});
    world.Place(victim, {0, CombatWorld::kHeight, 6});
    Player* onHost = CombatWorld::CopyOn(world.host(), victim);
    CombatWorld::On(world.host(), [&] {
        onHost->health = 3;
        onHost->currentBullet = 4;
        onHost->ammo = 5;
    });
    world.Fire(*CombatWorld::CopyOn(world.host(), host), 0, {0, CombatWorld::kHeight + 1.4f, 1}, 0);
    ASSERT_TRUE(world.StepUntil([&] { return victim.dead.Value(); }, 60));
    world.Step(3);

    // the books, on every device
    EXPECT_TRUE(EveryDevice(world, [&](Engine::Device& d) {
        const GameManager& match = CombatWorld::Match(d);
        const Player* copy = CombatWorld::CopyOn(d, victim);
        return match.score[0] == 1 && match.score[1] == 0 && !ShownAlive(d, victim) && copy->health == 10 &&
               copy->currentBullet == 0 && copy->deaths == 1 && CombatWorld::CopyOn(d, host)->kills == 1;
    }));
    // the victim's own device: the killer's name and team, the camera on the killer
    ASSERT_EQ(shown.deathTexts.size(), 1u);
    EXPECT_EQ(shown.deathTexts[0], (std::pair<std::string, int>{"Host", 0}));
    CombatWorld::On(c, [&] {
        EXPECT_EQ(camera.target.Get(), &CombatWorld::CopyOn(c, host)->gameObject());
        EXPECT_FLOAT_EQ(camera.Realheight, LifeRules::killerCameraHeight);
        const UIGame* hud = GameManager::GetInstance()->ui.Get();
        ASSERT_NE(hud, nullptr);
        EXPECT_NE(hud->deathText->text.find("Host"), std::string::npos) << "the HUD names the killer";
        EXPECT_EQ(hud->spawnDelayText->text, "5") << "and counts down";
    });

    // the countdown: one value a frame, falling from just under the respawn time towards 0
    ASSERT_TRUE(world.StepUntil([&] { return ShownAlive(world.host(), victim); }, 400));
    const float respawnTime = static_cast<float>(CombatWorld::Match(c).respawnTime);
    ASSERT_GT(shown.spawnDelays.size(), 100u);
    EXPECT_LE(shown.spawnDelays.front(), respawnTime);
    EXPECT_GT(shown.spawnDelays.front(), respawnTime - 4 * kDt);
    for (size_t i = 1; i < shown.spawnDelays.size(); ++i)
        ASSERT_NEAR(shown.spawnDelays[i - 1] - shown.spawnDelays[i], kDt, 1e-3f) << "at " << i;
    EXPECT_GT(shown.spawnDelays.back(), 0);
    EXPECT_LE(shown.spawnDelays.back(), kDt + 1e-4f);
    EXPECT_EQ(shown.deathsCleared, 1);

    // back on every device, at a fresh point of its team's spawn area, facing north
    ASSERT_TRUE(world.StepUntil([&] { return EveryDevice(world, [&](Engine::Device& d) { return ShownAlive(d, victim); }); }, 30));
    world.Step(10);
    EXPECT_TRUE(EveryDevice(world, [&](Engine::Device& d) {
        const Player* copy = CombatWorld::CopyOn(d, victim);
        return CombatWorld::On(d, [&] { return !copy->dead.Value() && !copy->killedBy && copy->IsAlive(); });
    })) << "a respawn forgets the last killer everywhere";
    CombatWorld::On(c, [&] {
        const GameManager& match = *GameManager::GetInstance();
        const Engine::Bounds area = match.teams[1].spawn->GetComponent<Engine::BoxCollider>()->bounds();
        const Engine::Vec3 at = victim.transform().position();
        EXPECT_TRUE(at.x >= area.min().x && at.x <= area.max().x && at.z >= area.min().z && at.z <= area.max().z)
            << at.x << ", " << at.z;
        EXPECT_NEAR(at.y, match.teams[1].spawn->transform().position().y, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(victim.transform().rotation(), Engine::QuatIdentity())), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(camera.Realheight, LifeRules::cameraHeight);
        EXPECT_EQ(camera.target.Get(), &victim.turret->gameObject());
        EXPECT_TRUE(GameManager::GetInstance()->ui->deathText->text.empty()) << "the death screen is gone";
    });
}

TEST(DamageTest, DeathWithoutADirectHitNamesYourselfWithTheOwnTeam) {
    CombatWorld world(1);
    Player& host = CombatWorld::Own(world.host());
    DisplayLog& shown = world.Watch(1);
    Player& victim = CombatWorld::Own(world.client(0));
    world.Kill(victim, &host);  // as area damage does: no bullet touched the victim
    world.Kill(victim, &host);  // a second shell of the same volley finds it down already
    ASSERT_TRUE(world.StepUntil([&] { return !shown.deathTexts.empty(); }, 30));
    EXPECT_EQ(shown.deathTexts[0], (std::pair<std::string, int>{"YOURSELF", 1}));
    EXPECT_EQ(CombatWorld::Match(world.host()).score[0], 1) << "the kill still counts for the shooter, once";
    world.Step(3);
    EXPECT_EQ(victim.deaths, 1);
    EXPECT_EQ(victim.health, 10) << "a dead character takes no damage";
    ASSERT_TRUE(world.StepUntil([&] { return ShownAlive(world.host(), victim); }, 400)) << "and the victim comes back";
}

TEST(DamageTest, TheDecidingKillEndsTheMatchEverywhereAndNoRespawnFollows) {
    CombatWorld world(2);
    Player& host = CombatWorld::Own(world.host());
    Player& blue = CombatWorld::Own(world.client(0));  // team 1
    Player& red = CombatWorld::Own(world.client(1));   // team 0
    std::vector<DisplayLog*> shown;
    for (int i = 0; i < 3; ++i) shown.push_back(&world.Watch(i));
    // the red teammate dies first and counts down; then red's 49th point becomes its 50th
    world.Kill(red, &blue);
    ASSERT_TRUE(world.StepUntil([&] { return !shown[2]->spawnDelays.empty(); }, 30));
    CombatWorld::On(world.host(), [] { GameManager::GetInstance()->score.Set(0, 49); });
    world.Step(2);
    world.Kill(blue, &host);
    ASSERT_TRUE(world.StepUntil([&] { return EveryDevice(world, [](Engine::Device& d) { return CombatWorld::Match(d).winner().has_value(); }); }, 30));
    const float over = world.host().time.time;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CombatWorld::Match(world.device(i)).winner(), 0);
        EXPECT_TRUE(CombatWorld::On(world.device(i), [] { return GameManager::GetInstance()->IsGameOver(); }));
        EXPECT_EQ(shown[static_cast<size_t>(i)]->gameOverTexts, std::vector<int>{0});
        EXPECT_TRUE(ShownAlive(world.device(i), blue)) << "the last victim stays where it fell";
        EXPECT_LE(CombatWorld::CopyOn(world.device(i), blue)->health, 0);
    }
    const size_t countedDown = shown[2]->spawnDelays.size();
    world.Step(static_cast<int>(3.0f / kDt) + 2);
    for (DisplayLog* s : shown) EXPECT_EQ(s->gameOverMenus, 1) << "the menu follows 3 s later";
    EXPECT_TRUE(EveryDevice(world, [](Engine::Device& d) {
        return CombatWorld::On(d, [] { return GameManager::GetInstance()->ui->GameOverMenuShown(); });
    })) << "on every HUD";
    EXPECT_FALSE(ShownAlive(world.client(1), red)) << "the dead teammate is still down";
    ASSERT_TRUE(world.StepUntil([&] { return !CombatWorld::Net(world.host()).IsListening(); }, 60));
    EXPECT_NEAR(world.host().time.time - over, 4.0f, 3 * kDt) << "and the session ends 1 s after it";
    world.Step(90);  // longer than the respawn countdown had left
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(CombatWorld::Net(world.device(i)).IsListening()) << "nobody starts hosting behind the menu";
        EXPECT_TRUE(CombatWorld::Match(world.device(i)).NetworkClosedAfterGameOver());
    }
    EXPECT_EQ(shown[2]->spawnDelays.size(), countedDown) << "the countdown of the dead teammate stopped";
    EXPECT_EQ(shown[2]->deathsCleared, 0) << "and it asked for no respawn";
}

TEST(DamageTest, ALateJoinerSeesADeadCharacterAsDeadAndItsReturn) {
    CombatWorld world(2, false);
    world.Join(0);
    Player& host = CombatWorld::Own(world.host());
    Player& victim = CombatWorld::Own(world.client(0));
    world.Kill(victim, &host);
    ASSERT_TRUE(world.StepUntil([&] { return !ShownAlive(world.host(), victim); }, 30));
    world.Join(1);
    ASSERT_NE(CombatWorld::CopyOn(world.client(1), victim), nullptr);
    EXPECT_FALSE(ShownAlive(world.client(1), victim)) << "dead on arrival";
    EXPECT_FALSE(CombatWorld::CopyOn(world.client(1), victim)->IsAlive());
    ASSERT_TRUE(world.StepUntil([&] { return ShownAlive(world.client(1), victim); }, 400)) << "and back with the others";
    world.Step(5);
    EXPECT_TRUE(ShownAlive(world.host(), victim));
    EXPECT_TRUE(ShownAlive(world.client(0), victim));
}

TEST(DamageTest, RespawnRequestsCountOnlyFromTheDeadOwnerInTimeAndBeforeTheEnd) {
    CombatWorld world(2);
    Player& host = CombatWorld::Own(world.host());
    Engine::Device& c = world.client(0);
    Player& victim = CombatWorld::Own(c);
    Player* victimOnOther = CombatWorld::CopyOn(world.client(1), victim);
    world.log(0).Clear();

    // alive: asking changes nothing
    CombatWorld::On(c, [&] { victim.RespawnServerRpc(); });
    world.Step(5);
    EXPECT_TRUE(ShownAlive(world.host(), victim));
    EXPECT_TRUE(world.log(0).Contains(Engine::LogLevel::Warning, "Client 1, Player1: respawn refused: the character is alive"));

    world.Kill(victim, &host);
    Player* onHost = CombatWorld::CopyOn(world.host(), victim);
    ASSERT_TRUE(world.StepUntil([&] { return onHost->dead.Value(); }, 30));
    const float diedAt = world.host().time.time;
    // another device cannot ask for it, and the owner's early request waits for the respawn time
    world.log(2).Clear();
    CombatWorld::On(world.client(1), [&] { victimOnOther->RespawnServerRpc(); });
    CombatWorld::On(c, [&] { victim.RespawnServerRpc(); });
    EXPECT_TRUE(world.log(2).Contains(Engine::LogLevel::Error, "Only the owner can invoke a ServerRpc that requires ownership!"));
    const float respawnTime = static_cast<float>(CombatWorld::Match(world.host()).respawnTime);
    ASSERT_TRUE(world.StepUntil([&] { return !ShownAlive(world.host(), victim); }, 5));
    ASSERT_TRUE(world.StepUntil([&] { return ShownAlive(world.host(), victim); }, 400));
    EXPECT_GE(world.host().time.time - diedAt, respawnTime) << "never sooner than the respawn time";
    EXPECT_LT(world.host().time.time - diedAt, respawnTime + 4 * kDt);

    // after the end nothing brings a dead character back
    world.Step(10);
    world.Kill(victim, &host);
    ASSERT_TRUE(world.StepUntil([&] { return victim.dead.Value(); }, 30));
    CombatWorld::On(world.host(), [] { GameManager::GetInstance()->score.Set(0, 50); });
    world.Step(static_cast<int>(respawnTime / kDt) + 30);
    CombatWorld::On(c, [&] { victim.RespawnServerRpc(); });
    world.Step(5);
    EXPECT_FALSE(ShownAlive(world.host(), victim));
    EXPECT_TRUE(world.log(0).Contains(Engine::LogLevel::Warning, "Client 1, Player1: respawn refused: the match is over"));
}

// One count on every device: the kills the server credits to a device's own player are its
// HUD's counter, its career's rise and its report's figure, on the host and on each client alike.
TEST(DamageTest, EachDeviceCountsTheKillsCreditedToItsOwnPlayerOnItsHudAndCareer) {
    CombatWorld world(2);
    Player& host = CombatWorld::Own(world.host());
    Player& blue = CombatWorld::Own(world.client(0));  // team 1
    Player& red = CombatWorld::Own(world.client(1));   // team 0
    std::vector<DisplayLog*> shown;
    for (int i = 0; i < 3; ++i) shown.push_back(&world.Watch(i));
    const float h = CombatWorld::kHeight;
    const auto shootAt = [&](Player& shooter, Player& target) {
        world.Place(shooter, {0, h, 0});
        world.Place(target, {0, h, 6});
        CombatWorld::On(world.host(), [&] { CombatWorld::CopyOn(world.host(), target)->health = 3; });
        world.Fire(*CombatWorld::CopyOn(world.host(), shooter), 0, {0, h + 1.4f, 1}, 0);
        ASSERT_TRUE(world.StepUntil([&] { return !ShownAlive(world.host(), target); }, 60));
        ASSERT_TRUE(world.StepUntil([&] { return ShownAlive(world.host(), target); }, 400));
    };
    shootAt(host, blue);
    shootAt(blue, red);
    shootAt(blue, host);
    world.Kill(blue, nullptr);  // nobody's kill: no shooter is known
    ASSERT_TRUE(world.StepUntil([&] { return ShownAlive(world.host(), blue); }, 400));
    world.Step(5);
    struct Expect { const char* who; int device; Player* own; int kills; };
    for (const Expect& e : {Expect{"host", 0, &host, 1}, Expect{"blue", 1, &blue, 2}, Expect{"red", 2, &red, 0}}) {
        SCOPED_TRACE(e.who);
        Engine::Device& d = world.device(e.device);
        EXPECT_EQ(shown[static_cast<size_t>(e.device)]->careerKills, e.kills);
        EXPECT_EQ(CombatWorld::CopyOn(d, *e.own)->kills.Value(), e.kills);
        const UIGame& hud = *CombatWorld::On(d, [] { return GameManager::GetInstance()->ui.Get(); });
        EXPECT_EQ(CombatWorld::On(d, [&] { return hud.KillCount(); }), e.kills) << "the HUD counts kills of players too";
        EXPECT_EQ(hud.careerScoreValue(), e.kills);
        EXPECT_EQ(CombatWorld::On(d, [&] { return d.prefs.GetString("RankKills"); }), std::to_string(e.kills))
            << "stored at every rise, not only at the end";
    }
}

// A bullet still flying when the deciding kill ends the match hits after the end: it neither
// scores nor counts for anybody.
TEST(DamageTest, NothingCountsOnceTheMatchIsOver) {
    CombatWorld world(1);
    Player& host = CombatWorld::Own(world.host());
    Player& blue = CombatWorld::Own(world.client(0));
    std::vector<DisplayLog*> shown{&world.Watch(0), &world.Watch(1)};
    const float h = CombatWorld::kHeight;
    world.Place(host, {0, h, 0});
    world.Place(blue, {0, h, 6});
    Player& blueOnHost = *CombatWorld::CopyOn(world.host(), blue);
    CombatWorld::On(world.host(), [&] {
        GameManager::GetInstance()->score.Set(0, 49);
        blueOnHost.health = 3;
    });
    world.Step(2);
    // two bullets of one volley: the first decides the match, the second hits the fallen victim
    world.Fire(*CombatWorld::CopyOn(world.host(), host), 0, {0, h + 1.4f, 1}, 0);
    world.Fire(*CombatWorld::CopyOn(world.host(), host), 0, {0, h + 1.4f, 0.5f}, 0);
    ASSERT_TRUE(world.StepUntil([&] { return CombatWorld::Match(world.client(0)).winner().has_value(); }, 60));
    Player& hostOnHost = *CombatWorld::CopyOn(world.host(), host);
    const int dealt = hostOnHost.damageDealt;
    ASSERT_TRUE(world.StepUntil([&] { return blueOnHost.health < 0; }, 60)) << "the second bullet hits too";
    world.Step(10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[static_cast<size_t>(i)]->careerKills, i == 0 ? 1 : 0) << "the deciding kill alone";
        EXPECT_EQ(CombatWorld::CopyOn(world.device(i), host)->kills.Value(), 1);
        EXPECT_EQ(CombatWorld::On(world.device(i), [] { return GameManager::GetInstance()->score[0]; }), 50);
    }
    EXPECT_EQ(hostOnHost.damageDealt, dealt) << "nor the damage it dealt";
}
}  // namespace
