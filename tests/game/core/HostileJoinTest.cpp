// Joiners that do not play by the rules: repeated admission calls, names that are not text,
// clients that vanish while the match is full.
#include <gtest/gtest.h>

#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkObject.h"
#include "game/core/JoinMessage.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

int CharactersOn(Engine::Device& d) {
    return GameTestWorld::On(d, [&] {
        int n = 0;
        for (Engine::SceneObject* o : d.AllObjects()) n += o->GetComponent<Player>() && !o->IsDestroyed();
        return n;
    });
}

std::string NameOfClientCharacter(Engine::Device& d, Engine::ClientId owner) {
    return GameTestWorld::On(d, [&] {
        for (Engine::NetworkObject* o : GameTestWorld::Net(d).SpawnedObjects())
            if (o->OwnerClientId() == owner && o->IsPlayerObject())
                if (auto* p = o->gameObject().GetComponent<Player>()) return p->myName.Value().str();
        return std::string("<none>");
    });
}

TEST(HostileJoinTest, ARepeatedAdmissionCallChangesNothing) {
    GameTestWorld world(1);
    world.HostOffline();
    world.Join(0);
    ASSERT_EQ(GameTestWorld::Sizes(world.host()), (std::vector<int>{1, 1}));
    GameTestWorld::On(world.client(0), [&] {
        const auto mine = GameTestWorld::Net(world.client(0)).LocalClientId();
        for (int i = 0; i < 200; ++i)
            GameManager::GetInstance()->AddPlayerServerRpc(EncodeJoinMessage({0, "Again"}), mine);
    });
    world.Step(30);
    EXPECT_EQ(GameTestWorld::Sizes(world.host()), (std::vector<int>{1, 1}));
    EXPECT_EQ(GameTestWorld::Sizes(world.client(0)), (std::vector<int>{1, 1}));
    EXPECT_EQ(CharactersOn(world.host()), 2);
    EXPECT_EQ(world.log(0).Count(LogLevel::Warning, "AddPlayer: client 1 already has a player; ignored"), 200u);
    EXPECT_EQ(NameOfClientCharacter(world.host(), 1), "Player1");
}

std::string NameSeenBy(Engine::Device& d, Engine::ClientId owner) {
    return GameTestWorld::On(d, [&] {
        for (Engine::NetworkObject* o : GameTestWorld::Net(d).SpawnedObjects())
            if (o->OwnerClientId() == owner)
                if (auto* p = o->gameObject().GetComponent<Player>()) return p->myName.Value().str();
        return std::string("<none>");
    });
}

TEST(HostileJoinTest, ANameThatIsNotTextArrivesRepairedAndALateJoinerStillSeesIt) {
    GameTestWorld world(2);
    world.HostOffline();
    Engine::Device& mallory = world.client(0);
    // a choice that decrypts to no number: this client sends no join message of its own
    GameTestWorld::On(mallory, [&] { mallory.prefs.SetString(PrefsKeys::activeTank, "none"); });
    world.Join(0, false);
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::On(mallory, [] { return GameManager::GetInstance() != nullptr; }); }));
    world.Step(5);
    const std::string raw = "Mal\x01lo\xC0\x80ry\xED\xA0\x80\xC3x\n\x1B[2J";
    GameTestWorld::On(mallory, [&] { GameManager::GetInstance()->AddPlayerServerRpc(EncodeJoinMessage({0, raw}), 1); });
    const std::string cleaned = "Mallo\uFFFD\uFFFDry\uFFFD\uFFFD\uFFFD\uFFFDx[2J";
    ASSERT_TRUE(world.StepUntil([&] { return NameSeenBy(world.host(), 1) != "<none>" && NameSeenBy(world.host(), 1) != ""; }));
    EXPECT_EQ(NameSeenBy(world.host(), 1), cleaned);
    world.Join(1);
    EXPECT_TRUE(world.StepUntil([&] { return NameSeenBy(world.client(1), 1) == cleaned; }));
    EXPECT_FALSE(world.log(2).ContainsPrefix(LogLevel::Warning, "Dropped a malformed message"));
}

TEST(HostileJoinTest, AClientThatVanishedFromAFullMatchGivesItsPlaceToANewcomer) {
    GameTestWorld world(10);
    world.HostOffline();
    for (int i = 0; i < 9; ++i) world.Join(i);
    ASSERT_EQ(GameTestWorld::Net(world.host()).ConnectedClientIds().size(), 10u);
    world.Freeze(world.client(3));  // gone without a word: its process was killed
    world.Step(3);  // what it sent before it went is taken in first
    // the jump of the clock stands for seconds in which everyone else kept talking: the others'
    // own watch on their host must not take it for the host's silence
    for (int i = 0; i < 9; ++i) GameTestWorld::Net(world.client(i)).hostSilenceTimeout = 10;
    Engine::EnetTransport::AdvanceClock(4100);  // past the vanishing mark, short of the transport's own time-out
    world.Step(10);  // everyone else answers the transport's keep-alive
    world.Join(9);
    EXPECT_TRUE(GameTestWorld::Admitted(world.client(9)));
    EXPECT_EQ(GameTestWorld::Net(world.host()).ConnectedClientIds().size(), 10u);
    EXPECT_TRUE(world.log(0).ContainsPrefix(LogLevel::Info, "Client 4 has not been heard from for 4 s"));
}

}  // namespace
