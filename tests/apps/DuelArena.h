#pragma once
// Duels between real processes: a folder of the test's own with a loopback-only config and an
// assets folder (--assets) whose match scene is a duel arena, the arena of "Game" without its
// cover and with each team's spawn a single point on the north-south axis, 8 units either side of
// the centre. The soldier at the south spawn looks north at the start and sees the other straight
// ahead, so an aim stick held straight up ("aim 0 1") shoots it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/apps/ReportFile.h"

namespace Ruckmoor::Testing {

/// The arena of `game` with `southSpawn` ("RedSpawn" or "BlueSpawn") south and the other north.
inline nlohmann::json DuelArena(const std::filesystem::path& game, const std::string& southSpawn) {
    std::ifstream in(game);
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& object : scene["objects"]) {
        if (object.value("name", "") == "Walls") {
            nlohmann::json walls = nlohmann::json::array();
            for (const auto& wall : object["children"])
                if (!wall.value("name", "").starts_with("Cover")) walls.push_back(wall);
            object["children"] = walls;
        }
        if (object.value("name", "") != "Teams") continue;
        for (auto& spawn : object["children"]) {
            spawn["position"] = {0, 0, spawn["name"] == southSpawn ? -8 : 8};
            spawn.erase("components");  // no spawn box: every spawn is exactly at the point
        }
    }
    return scene;
}

/// A test's duel folder; removed with the object. The first player of a match (the host's)
/// plays for red, the second for blue.
class DuelFolder {
public:
    const std::string dir;

    DuelFolder(const std::string& name, const std::string& southSpawn)
        : dir(::testing::TempDir() + "ruckmoor-" + name + "-" + std::to_string(getpid()) + "/") {
        namespace fs = std::filesystem;
        fs::create_directories(dir + "assets/scenes");
        // every socket of the run stays on loopback
        std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1",
                                                 "lan.broadcastAddress": "127.0.0.1"})";
        const fs::path source(RUCKMOOR_ASSETS);
        for (const char* folder : {"prefabs", "text"})
            fs::copy(source / folder, dir + "assets/" + folder, fs::copy_options::recursive);
        fs::copy(source / "scenes/Menu.json", dir + "assets/scenes/Menu.json");
        std::ofstream(dir + "assets/scenes/build.json") << R"({"scenes": ["scenes/Menu.json", "scenes/Game.json"]})";
        std::ofstream(dir + "assets/scenes/Game.json") << DuelArena(source / "scenes/Game.json", southSpawn).dump(1);
    }
    ~DuelFolder() { std::filesystem::remove_all(dir); }
    DuelFolder(const DuelFolder&) = delete;
    DuelFolder& operator=(const DuelFolder&) = delete;

    /// A run of the game as `who`, with its own prefs, report and error files in the folder.
    std::vector<std::string> Args(const std::string& who, const std::string& name) const {
        return {RUCKMOOR_BINARY, "--assets", dir + "assets", "--prefs", dir + who + "-prefs.json",
                "--config", dir + "config.json", "--log-level", "warning", "--name", name, "--report",
                dir + who + ".json"};
    }
    /// The same, headless and paced at `speed` times real time, stopping by itself after a game
    /// over or `seconds` of game time. Both sides of a duel keep one pace: a host whose clock runs
    /// ahead ends its session before a slower client has shown its game-over menu.
    std::vector<std::string> HeadlessArgs(const std::string& who, const std::string& name, int seconds = 120,
                                          int speed = 2) const {
        auto args = Args(who, name);
        args.insert(args.end(), {"--headless", "--exit-on-game-over", "--seconds", std::to_string(seconds), "--speed",
                                 std::to_string(speed)});
        return args;
    }
    /// An input script that holds the aim stick straight up from `seconds` of game time on.
    std::string AimAhead(const std::string& who, float seconds = 2.0f) const {
        const std::string file = dir + who + "-aim.txt";
        std::ofstream(file) << seconds << " aim 0 1\n";
        return file;
    }
    nlohmann::json Report(const std::string& who) const { return ReadReport(dir + who + ".json"); }
    nlohmann::json Prefs(const std::string& who) const { return ReadReport(dir + who + "-prefs.json"); }
};

}  // namespace Ruckmoor::Testing
