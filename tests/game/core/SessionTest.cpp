#include <gtest/gtest.h>

#include <map>

#include "engine/net/NetworkObject.h"
#include "engine/net/RelayTransport.h"
#include "engine/physics/BoxCollider.h"
#include "game/core/JoinMessage.h"
#include "game/core/SessionFlags.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

int TeamOf(Engine::Device& d) { return GameTestWorld::LocalCharacter(d)->teamIndex; }

TEST(SessionTest, AnOfflineHostAdmitsItselfIntoTeamZeroInsideItsSpawnArea) {
    GameTestWorld world(0);
    world.HostOffline();
    Player* me = GameTestWorld::LocalCharacter(world.host());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->myName.Value().str(), "Host");
    EXPECT_EQ(me->teamIndex.Value(), 0);
    EXPECT_EQ(GameTestWorld::Sizes(world.host()), (std::vector<int>{1, 0}));
    GameTestWorld::On(world.host(), [&] {
        EXPECT_TRUE(Flags().isHost);
        GameManager* gm = GameManager::GetInstance();
        const Engine::Bounds area = gm->teams[0].spawn->GetComponent<Engine::BoxCollider>()->bounds();
        const Engine::Vec3 at = me->transform().position();
        EXPECT_TRUE(area.Contains(at)) << at.x << " " << at.y << " " << at.z;
        const std::string scene = world.host().scenes.activeScene().name();
        EXPECT_TRUE(scene == "TDM_Yard" || scene == "Game") << scene;
    });
}

// An offline match is nobody's business but this device's: the matchmaker hears nothing of it,
// neither at the start nor when a player comes or goes.
TEST(SessionTest, AnOfflineHostNeverTalksToTheMatchmaker) {
    GameTestWorld world(1);
    world.HostOffline();
    world.Join(0);
    GameTestWorld::On(world.client(0), [&] { GameTestWorld::Net(world.client(0)).Shutdown(); });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Sizes(world.host()) == std::vector<int>{1, 0}; }, 120));
    EXPECT_FALSE(world.log(0).ContainsPrefix(Engine::LogLevel::Warning, "Can not SetMatchData"));
    EXPECT_FALSE(world.log(0).Contains(Engine::LogLevel::Info, "Match created"));
}

TEST(SessionTest, ClientsJoinTheLeastFilledTeamAndEveryoneSeesTheRoster) {
    GameTestWorld world(3);
    world.HostOffline();
    for (int i = 0; i < 3; ++i) world.Join(i);
    EXPECT_EQ(TeamOf(world.client(0)), 1);
    EXPECT_EQ(TeamOf(world.client(1)), 0);
    EXPECT_EQ(TeamOf(world.client(2)), 1);
    EXPECT_EQ(GameTestWorld::Sizes(world.host()), (std::vector<int>{2, 2}));
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Sizes(world.client(0)) == std::vector<int>{2, 2}; }));
    GameTestWorld::On(world.client(0), [&] {
        EXPECT_EQ(world.client(0).scenes.activeScene().name(), world.host().scenes.activeScene().name());
        int named = 0;
        for (Engine::NetworkObject* o : GameTestWorld::Net(world.client(0)).SpawnedObjects())
            if (auto* p = o->gameObject().GetComponent<Player>(); p && !p->myName.Value().empty()) ++named;
        EXPECT_EQ(named, 4);
    });
    GameTestWorld::On(world.host(), [] { EXPECT_TRUE(Flags().hideBots); });
}

TEST(SessionTest, TheEleventhTwelfthAndThirteenthConnectionsAreDropped) {
    GameTestWorld world(12);
    world.HostOffline();
    for (int i = 0; i < 12; ++i) world.Join(i, false);
    world.Step(120);
    EXPECT_EQ(GameTestWorld::Net(world.host()).ConnectedClientIds().size(), 10u);
    int dropped = 0;
    for (int i = 0; i < 12; ++i)
        dropped += world.log(i + 1).Contains(
            LogLevel::Info,
            "Timeout: did not find any matches on the Master Client we are connecting to. Creating our own room...");
    EXPECT_EQ(dropped, 3);
}

TEST(SessionTest, BadAdmissionCallsChangeNothing) {
    GameTestWorld world(2);
    world.HostOffline();
    // a client without a player of its own, so that each bad call reaches the check it is for
    GameTestWorld::On(world.client(0), [&] { world.client(0).prefs.SetString(PrefsKeys::activeTank, "none"); });
    world.Join(0, false);
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::On(world.client(0), [] { return GameManager::GetInstance() != nullptr; }); }));
    world.Step(5);
    const std::vector<int> before = GameTestWorld::Sizes(world.host());
    const auto players = [&] { return GameTestWorld::Net(world.host()).SpawnedObjects().size(); };
    const size_t objectsBefore = players();
    GameTestWorld::On(world.client(0), [&] {
        GameManager* gm = GameManager::GetInstance();
        const auto mine = GameTestWorld::Net(world.client(0)).LocalClientId();
        gm->AddPlayerServerRpc(std::nullopt, mine);
        gm->AddPlayerServerRpc(Engine::Bytes{'<', 'x'}, mine);
        gm->AddPlayerServerRpc(EncodeJoinMessage({0, ""}), mine);
        gm->AddPlayerServerRpc(EncodeJoinMessage({5, "Mallory"}), mine);
        gm->AddPlayerServerRpc(EncodeJoinMessage({-1, "Mallory"}), mine);
        gm->AddPlayerServerRpc(EncodeJoinMessage({0, "Mallory"}), mine + 7);  // names another client
    });
    world.Step(30);
    EXPECT_EQ(GameTestWorld::Sizes(world.host()), before);
    EXPECT_EQ(players(), objectsBefore);
    EXPECT_TRUE(world.log(0).Contains(LogLevel::Info, "AddPlayer called with empty player name!"));
    EXPECT_TRUE(world.log(0).ContainsPrefix(LogLevel::Error, "AddPlayer: template 5 does not exist"));
}

TEST(SessionTest, ALongNameArrivesCutToTwentyNineBytes) {
    GameTestWorld world(1);
    world.HostOffline();
    GameTestWorld::On(world.client(0), [&] {
        world.client(0).prefs.SetString(PrefsKeys::playerName, std::string(40, 'a'));
    });
    world.Join(0);
    EXPECT_EQ(GameTestWorld::LocalCharacter(world.client(0))->myName.Value().str(), std::string(29, 'a'));
}

TEST(SessionTest, ALeavingPlayerLowersItsTeamsSize) {
    GameTestWorld world(2);
    world.HostOffline();
    world.Join(0);
    world.Join(1);
    ASSERT_EQ(GameTestWorld::Sizes(world.host()), (std::vector<int>{2, 1}));
    GameTestWorld::On(world.client(0), [&] { GameTestWorld::Net(world.client(0)).Shutdown(); });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Sizes(world.host()) == std::vector<int>{2, 0}; }));
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Sizes(world.client(1)) == std::vector<int>{2, 0}; }));
    EXPECT_EQ(GameTestWorld::Net(world.host()).ConnectedClientIds().size(), 2u);
}

TEST(SessionTest, AClientThatLosesItsHostHostsItsOwnMatchOneSecondLater) {
    GameTestWorld world(1);
    world.HostOffline();
    world.Join(0);
    world.Freeze(world.host());
    GameTestWorld::On(world.host(), [&] { GameTestWorld::Net(world.host()).Shutdown(true); });
    world.host().RunFrame(GameTestWorld::kDt);  // the host says goodbye, then goes silent
    Engine::Device& c = world.client(0);
    // the handler sees the session as it stood: a connected client that lost its host, not a
    // client that never found one
    bool connectedAtTheEvent = false;
    GameTestWorld::Net(c).OnClientDisconnected.Subscribe(
        [&](Engine::ClientId) { connectedAtTheEvent = GameTestWorld::Net(c).IsConnectedClient(); });
    ASSERT_TRUE(world.StepUntil([&] { return !GameTestWorld::Net(c).IsListening(); }));
    EXPECT_TRUE(connectedAtTheEvent);
    EXPECT_FALSE(world.log(1).Contains(
        LogLevel::Info,
        "Timeout: did not find any matches on the Master Client we are connecting to. Creating our own room..."));
    const float lostAt = c.time.time;
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(c).IsHost(); }, 120));
    EXPECT_NEAR(c.time.time - lostAt, 1.0f, 2 * GameTestWorld::kDt);
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(c); }));
    EXPECT_EQ(GameTestWorld::LocalCharacter(c)->teamIndex.Value(), 0);
    GameTestWorld::On(c, [] { EXPECT_FALSE(Flags().hideBots); });
}

TEST(SessionTest, AClientJoiningAFinishedMatchLeavesAtOnce) {
    GameTestWorld world(1);
    world.HostOffline();
    GameTestWorld::On(world.host(), [] {
        GameManager* gm = GameManager::GetInstance();
        gm->score.Set(1, gm->maxScore);
    });
    world.Join(0, false);
    Engine::Device& c = world.client(0);
    ASSERT_TRUE(world.StepUntil([&] { return c.scenes.activeScene().name() != "Menu"; }));  // the match scene
    ASSERT_TRUE(world.StepUntil([&] { return c.scenes.activeScene().name() == "Menu"; }));  // and back
    EXPECT_FALSE(GameTestWorld::Net(c).IsListening());
    world.Step(60);  // the new session manager of the menu starts nothing by itself
    EXPECT_FALSE(GameTestWorld::Net(c).IsListening());
    EXPECT_EQ(GameTestWorld::Sizes(world.host()), (std::vector<int>{1, 0}));
}

TEST(SessionTest, ARelayThatCannotReachTheHostMakesTheClientHost) {
    GameTestWorld world(0);
    Engine::Device& d = world.host();
    GameTestWorld::On(d, [&] {
        auto* relay = dynamic_cast<Engine::RelayTransport*>(GameTestWorld::Net(d).transport());
        relay->SetConnection("127.0.0.1", 9);  // nothing answers there
        Flags().startingClient = true;
        ASSERT_TRUE(GameTestWorld::Net(d).StartClient());
    });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(d).IsHost(); }));
    EXPECT_TRUE(world.log(0).Contains(LogLevel::Error, "##ERROR INTERCEPTED## no response received from host 127.0.0.1:9"));
    GameTestWorld::On(d, [] {
        EXPECT_FALSE(Flags().startingClient);
        EXPECT_FALSE(Flags().weHaveHostConnectErrors);
    });
    EXPECT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(d); }));
    // the lost connection also scheduled a match one second later; the running host stays as it is
    const std::string scene = d.scenes.activeScene().name();
    world.Step(60);
    EXPECT_TRUE(GameTestWorld::Net(d).IsHost());
    EXPECT_EQ(d.scenes.activeScene().name(), scene);
    EXPECT_FALSE(world.log(0).ContainsPrefix(LogLevel::Error, "CreateMatch"));
}

TEST(SessionTest, OfflinePlayNeverGoesThroughTheRelay) {
    GameTestWorld world(0);
    Engine::Device& d = world.host();
    Engine::RelayTransport* relay = nullptr;
    GameTestWorld::On(d, [&] {
        relay = dynamic_cast<Engine::RelayTransport*>(GameTestWorld::Net(d).transport());
        relay->relayConfig() = {.server = "127.0.0.1:9", .user = "player", .password = "secret"};
        relay->AllowRelay(true);  // as an online start earlier in the run left it
    });
    world.HostOffline();
    ASSERT_TRUE(GameTestWorld::Net(d).IsHost());
    const Engine::RelayStatus status = relay->relayStatus();
    EXPECT_FALSE(status.relayed);
    EXPECT_EQ(status.allocation, "none");
    EXPECT_EQ(status.bytesToRelay, 0u);
    EXPECT_FALSE(world.log(0).ContainsPrefix(LogLevel::Info, "No relay is configured"));
}

TEST(SessionTest, HostQuitAfterHostingOnceLeavesTheSessionRunning) {
    GameTestWorld world(0);
    world.HostOffline();
    GameTestWorld::On(world.host(), [] { NetworkManagerCustom::GetInstance()->HostQuit(); });
    world.Step(5);
    EXPECT_TRUE(GameTestWorld::Net(world.host()).IsHost());  // only the matchmaker's match is withdrawn
}

// The current device at its menu with its session manager, empty code scenes of these names after
// the menu in its build list, and capture the flag as its stored game mode.
void BootMenuWith(Engine::Device& d, std::initializer_list<const char*> scenes) {
    RegisterGameTypes();
    d.settings.Set("net.port", 0);
    d.settings.Set("net.listenAddress", "127.0.0.1");
    InstallGameServices(d);
    d.scenes.AddCodeScene("Menu", [](Engine::Device& dev) {
        dev.CreateObject("NetworkManager").AddComponent<NetworkManagerCustom>();
    });
    for (const char* name : scenes) d.scenes.AddCodeScene(name, [](Engine::Device&) {});
    d.prefs.SetInt(PrefsKeys::gameMode, static_cast<int>(GameMode::CTF));
    d.scenes.LoadScene(0);
    d.RunFrame(GameTestWorld::kDt);
    d.RunFrame(GameTestWorld::kDt);
}

TEST(SessionTest, EachCandidateSceneIsChosenAboutEquallyOften) {
    Engine::Device d(Engine::DeviceConfig{.seed = 99, .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(d);
    BootMenuWith(d, {"CTF_A", "TDM_B", "CTF_C", "Game"});
    std::map<std::string, int> chosen;
    for (int i = 0; i < 150; ++i) {
        NetworkManagerCustom* session = NetworkManagerCustom::GetInstance();
        session->CreateMatch();
        ++chosen[session->onlineScene];
        GameTestWorld::Net(d).Shutdown(true);
        d.RunFrame(GameTestWorld::kDt);
    }
    EXPECT_EQ(chosen.size(), 3u);
    for (const char* name : {"CTF_A", "CTF_C", "Game"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(chosen[name], 30);
        EXPECT_LT(chosen[name], 70);
    }
}

TEST(SessionTest, AHostsChosenSceneReplacesTheDrawAndOneOutsideTheListIsRefused) {
    Engine::Device d(Engine::DeviceConfig{.seed = 5, .manualRealTime = true, .stderrLevel = std::nullopt});
    const auto log = d.log.Capture();
    Engine::Device::Scope scope(d);
    BootMenuWith(d, {"CTF_A", "TDM_B", "Game"});
    struct Case { const char* name; const char* chosen; bool played; };
    const Case cases[] = {
        {"any scene of the build list, whatever its mode", "TDM_B", true},
        {"not the menu", "Menu", false},
        {"not a scene the list lacks", "Nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.settings.Set(NetworkManagerCustom::kSceneSetting, c.chosen);
        NetworkManagerCustom* session = NetworkManagerCustom::GetInstance();
        log->Clear();
        session->CreateMatch();
        if (c.played) {
            EXPECT_EQ(session->onlineScene, c.chosen);
        } else {
            EXPECT_TRUE(session->onlineScene == "CTF_A" || session->onlineScene == "Game") << session->onlineScene;
            EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, std::string("CreateMatch: scene \"") + c.chosen +
                                                                 "\" is no match scene of the build list"));
        }
        GameTestWorld::Net(d).Shutdown(true);
        d.RunFrame(GameTestWorld::kDt);
    }
}

TEST(SessionTest, MatchScenesAreThoseOfTheModeAndGame) {
    const std::vector<Engine::SceneInfo> list = {{"Menu", "scenes/Menu.json", 0},
                                                 {"CTF_Harbor", "scenes/CTF_Harbor.json", 1},
                                                 {"TDM_Yard", "scenes/TDM_Yard.json", 2},
                                                 {"CTF_Dock", "scenes/ctf/CTF_Dock.json", 3}};
    EXPECT_EQ(NetworkManagerCustom::MatchSceneCandidates(list, "CTF"),
              (std::vector<std::string>{"CTF_Harbor", "CTF_Dock", "Game"}));
    EXPECT_EQ(NetworkManagerCustom::MatchSceneCandidates(list, "7"), (std::vector<std::string>{"Game"}));
}

}  // namespace
