// Every arena of the build list in every game mode it can be drawn for: it plays that mode on the
// host and on a client, and carries what the mode needs (a flag for each team in capture the
// flag, none in team deathmatch). An arena that lists a mode it cannot serve has it refused at
// load, with an error that says what is missing.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/SceneFile.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/collectibles/TeamFlags.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

struct Drawn {
    std::string scene;
    GameMode mode;
};

// What CreateMatch can draw: for each mode, each candidate of the build list.
std::vector<Drawn> EveryDraw() {
    Engine::Device device(Engine::DeviceConfig{.stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    device.scenes.LoadBuildList(std::filesystem::path(RUCKMOOR_ASSETS) / "scenes" / "build.json");
    std::vector<Drawn> draws;
    for (GameMode mode : {GameMode::TDM, GameMode::CTF})
        for (const std::string& scene :
             NetworkManagerCustom::MatchSceneCandidates(device.scenes.buildList(), GameModeName(static_cast<int32_t>(mode))))
            draws.push_back({scene, mode});
    return draws;
}

size_t FlagsShown(Engine::Device& d) {
    return GameTestWorld::On(d, [] {
        size_t shown = 0;
        for (const FlagStatus& flag : TeamFlags()) shown += flag.state == CarryState::Home;
        return shown;
    });
}

TEST(ArenaModesTest, EveryArenaPlaysEachModeItCanBeDrawnForWithWhatTheModeNeeds) {
    const std::vector<Drawn> draws = EveryDraw();
    ASSERT_GE(draws.size(), 4u) << "Game twice, and an arena of each mode's own";
    for (const Drawn& draw : draws) {
        const std::string mode = GameModeName(static_cast<int32_t>(draw.mode));
        SCOPED_TRACE(draw.scene + " as " + mode);
        GameTestWorld world(1, 7, [&](Engine::Device& d, int) { d.settings.Set(NetworkManagerCustom::kSceneSetting, draw.scene); });
        GameTestWorld::On(world.host(), [&] { world.host().prefs.SetInt(PrefsKeys::gameMode, static_cast<int>(draw.mode)); });
        world.HostOffline();
        world.Join(0);
        world.Step(10);
        const size_t flags = draw.mode == GameMode::CTF ? 2 : 0;
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "host" : "client");
            Engine::Device& d = world.device(i);
            EXPECT_EQ(GameTestWorld::On(d, [&] { return d.scenes.activeScene().name(); }), draw.scene);
            EXPECT_EQ(GameTestWorld::On(d, [] { return GameManager::GetInstance()->gameMode; }), draw.mode);
            EXPECT_EQ(FlagsShown(d), flags) << "one flag at each base in capture the flag, none otherwise";
            EXPECT_TRUE(world.log(i).Texts(LogLevel::Error).empty()) << world.log(i).Texts(LogLevel::Error).front();
        }
        EXPECT_FALSE(world.log(0).ContainsPrefix(LogLevel::Warning, "The arena ")) << "drawn for a mode it is made for";
    }
}

// A host told to play an arena (--scene) in a mode the arena is not made for plays the arena's own.
TEST(ArenaModesTest, AnArenaChosenForAModeItIsNotMadeForPlaysItsOwnAndSaysSo) {
    GameTestWorld world(0, 7, [](Engine::Device& d, int) { d.settings.Set(NetworkManagerCustom::kSceneSetting, "TDM_Yard"); });
    GameTestWorld::On(world.host(), [&] { world.host().prefs.SetInt(PrefsKeys::gameMode, static_cast<int>(GameMode::CTF)); });
    world.HostOffline();
    world.Step(10);
    EXPECT_EQ(GameTestWorld::On(world.host(), [] { return GameManager::GetInstance()->gameMode; }), GameMode::TDM);
    EXPECT_TRUE(world.log(0).Contains(LogLevel::Warning, "The arena TDM_Yard is not made for CTF; it is played as TDM"));
    EXPECT_EQ(FlagsShown(world.host()), 0u);
}

nlohmann::json SceneDocument(const std::string& name) {
    std::ifstream in(std::filesystem::path(RUCKMOOR_ASSETS) / "scenes" / (name + ".json"));
    return nlohmann::json::parse(in);
}

nlohmann::json& MatchManagerOf(nlohmann::json& scene) {
    for (auto& object : scene["objects"]) {
        if (!object.contains("components")) continue;
        for (auto& component : object["components"])
            if (component.value("type", "") == "GameManager") return component;
    }
    throw std::logic_error("no match manager in the scene");
}

TEST(ArenaModesTest, AnArenaThatListsAModeItCannotServeHasThatModeRefusedAtLoad) {
    struct Case {
        const char* name;
        std::string scene;
        std::vector<std::string> modes;
        std::vector<GameMode> served;
        const char* error;
    };
    const Case cases[] = {
        {"a yard without flags listed for CTF", "TDM_Yard", {"TDM", "CTF"}, {GameMode::TDM},
         "The arena is refused for CTF: team Red has no flag spawner"},
        {"the harbour with both flags", "CTF_Harbor", {"CTF", "TDM"}, {GameMode::CTF, GameMode::TDM}, nullptr},
    };
    RegisterGameTypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Device device(Engine::DeviceConfig{.assetRoot = RUCKMOOR_ASSETS, .stderrLevel = std::nullopt});
        Engine::Device::Scope scope(device);
        const auto log = device.log.Capture();
        nlohmann::json scene = SceneDocument(c.scene);
        MatchManagerOf(scene)["gameModes"] = c.modes;
        Engine::BuildSceneObjects(device, scene, c.scene);
        const GameManager* match = GameManager::GetInstance();
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->gameModes, c.served);
        if (c.error)
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.error)) << testing::PrintToString(log->Texts(LogLevel::Error));
        else  // (the HUD the scene includes is not part of this bare load)
            EXPECT_FALSE(log->ContainsPrefix(LogLevel::Error, "The arena")) << testing::PrintToString(log->Texts(LogLevel::Error));
    }
}

}  // namespace
