// Real processes in a capture-the-flag arena: a host and its clients take, drop, return and
// capture flags and use power-ups, and a client that joins after a flag was taken reports the
// flags as the host does. The players of these two do not walk: the test's copy of the harbour
// puts the team spawn points (without their spawn areas) next to the flags and power-ups, so each
// soldier touches them as it is admitted, and a leaving carrier drops what it holds. A third run
// lets eight bots play the harbour, once the game has bots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"

using namespace Ruckmoor::Testing;
namespace fs = std::filesystem;

namespace {

using Vec = std::array<double, 3>;

// Where the test arena puts things, around a clear spot of the harbour.
constexpr Vec kRedSpawn{-12, 0, -4};
constexpr Vec kBlueSpawn{-10, 0, -4};            // 2 units east of the red spawn
constexpr Vec kRedFlagNearBoth{-11, 0, -3.2};    // within reach of both spawns
constexpr Vec kBlueFlagAtRed{-13.2, 0, -4};      // within reach of the red spawn only
constexpr Vec kShieldAtRed{-12, 0, -5.2};
constexpr Vec kAkAtRed{-12.6, 0, -3};

struct CollectiblesRun : ::testing::Test {
    const std::string dir = ::testing::TempDir() + "ruckmoor-collectibles-" + std::to_string(getpid()) + "/";
    const std::string port = std::to_string(FreeLoopbackUdpPort());

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // every socket of the run stays on loopback
        std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    }
    void TearDown() override { fs::remove_all(dir); }

    /// A copy of the assets whose harbour has the spawn points at fixed places and the named
    /// spawn points moved.
    std::string Arena(const std::map<std::string, Vec>& moved) {
        const fs::path assets = fs::path(dir) / "assets";
        fs::copy(RUCKMOOR_ASSETS, assets, fs::copy_options::recursive);
        const fs::path scene = assets / "scenes" / "CTF_Harbor.json";
        nlohmann::json j = nlohmann::json::parse(std::ifstream(scene));
        for (auto& object : j["objects"]) {
            if (object["name"] != "Teams" && object["name"] != "SpawnPoints") continue;
            for (auto& child : object["children"]) {
                auto it = moved.find(child["name"]);
                if (it == moved.end()) continue;
                child["position"] = it->second;
                // a spawn point without its area: every soldier of the team starts exactly there
                auto& components = child["components"];
                components.erase(std::remove_if(components.begin(), components.end(),
                                                [](const auto& c) { return c["type"] == "BoxCollider"; }),
                                 components.end());
            }
        }
        std::ofstream(scene) << j.dump(2);
        return assets.string();
    }

    std::vector<std::string> Args(const std::string& who, const std::string& assets, const std::string& seconds) const {
        return {RUCKMOOR_BINARY, "--headless", "--prefs", dir + who + "-prefs.json", "--config", dir + "config.json",
                "--log-level", "info", "--name", who, "--report", dir + who + ".json", "--assets", assets,
                "--seconds", seconds, "--speed", "4"};
    }
    std::vector<std::string> HostArgs(const std::string& assets, const std::string& seconds) const {
        auto args = Args("Host", assets, seconds);
        // no bots: the players and their places are the test's own
        args.insert(args.end(),
                    {"--play", "offline", "--game-mode", "CTF", "--scene", "CTF_Harbor", "--bots", "0", "--port", port});
        return args;
    }
    std::vector<std::string> ClientArgs(const std::string& who, const std::string& assets, const std::string& seconds) const {
        auto args = Args(who, assets, seconds);
        args.insert(args.end(), {"--join", "127.0.0.1:" + port});
        return args;
    }
    nlohmann::json Report(const std::string& who) const {
        std::ifstream in(dir + who + ".json");
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    }
    static const nlohmann::json& FlagOf(const nlohmann::json& report, int team) {
        for (const auto& flag : report["flags"])
            if (flag["team"] == team) return flag;
        static const nlohmann::json none;
        return none;
    }
    static uint64_t Sum(const nlohmann::json& report, const char* field) {
        uint64_t n = 0;
        for (const auto& flag : report["flags"]) n += flag[field].get<uint64_t>();
        return n;
    }
};

TEST_F(CollectiblesRun, ACaptureTheFlagHostReportsPowerupsUsedAndFlagsTakenDroppedReturnedAndCaptured) {
    const std::string assets = Arena({{"RedSpawn", kRedSpawn}, {"BlueSpawn", kBlueSpawn}, {"RedFlag", kRedFlagNearBoth},
                                      {"BlueFlag", kBlueFlagAtRed}, {"Shield1", kShieldAtRed}, {"AK", kAkAtRed}});
    // the host (red) takes the blue flag, the shield and the AK as it is admitted; the client
    // (blue) takes the red flag and leaves 8 s later, dropping it where it stood; 20 s after that
    // the red flag is home again, next to the red carrier of the blue flag: a capture, and with a
    // score limit of 10 the end of the match
    auto hostArgs = HostArgs(assets, "60");
    hostArgs.insert(hostArgs.end(), {"--max-score", "10", "--exit-on-game-over"});
    ChildProcess host(hostArgs, dir + "Host.err");
    ASSERT_TRUE(host.started());
    ChildProcess client(ClientArgs("Visitor", assets, "8"), dir + "Visitor.err");
    EXPECT_EQ(client.Wait(), 0) << ReadFile(dir + "Visitor.err");
    EXPECT_EQ(host.Wait(), 0) << ReadFile(dir + "Host.err");

    const auto report = Report("Host");
    ASSERT_TRUE(report.contains("flags")) << report.dump();
    EXPECT_EQ(report["gameOver"], true);
    EXPECT_EQ(report["winner"], 0);
    EXPECT_LT(report["gameTime"].get<double>(), 59) << "the capture ended the match, and the run with it";
    ASSERT_EQ(report["flags"].size(), 2u) << "the flags as the match ended: " << report.dump();
    EXPECT_GE(report["powerups"]["PowerupShield"]["used"].get<int>(), 1) << report["powerups"].dump();
    EXPECT_GE(report["powerups"]["AKPowerupBullet"]["used"].get<int>(), 1) << report["powerups"].dump();
    EXPECT_EQ(report["powerups"]["PowerupHealth"]["used"], 0) << "nobody was hurt";
    EXPECT_GE(FlagOf(report, 0)["pickups"].get<int>(), 1) << "the visitor took the red flag";
    EXPECT_GE(FlagOf(report, 0)["drops"].get<int>(), 1) << "and dropped it when it left";
    EXPECT_GE(FlagOf(report, 0)["returns"].get<int>(), 1) << "home again after the delay";
    EXPECT_EQ(FlagOf(report, 0)["state"], "home");
    EXPECT_GE(FlagOf(report, 1)["pickups"].get<int>(), 1) << "the host took the blue flag";
    EXPECT_EQ(Sum(report, "captures"), 1u) << report["flags"].dump();
    EXPECT_EQ(report["teams"][0]["captures"], 1);
    EXPECT_EQ(report["teams"][0]["score"], 10);
    EXPECT_EQ(report["teams"][1]["score"], 0);
    EXPECT_NE(ReadFile(dir + "Host.err").find("captured"), std::string::npos);
}

TEST_F(CollectiblesRun, EightBotsPlayingCaptureTheFlagUsePowerupsAndTakeDropAndCaptureFlags) {
    ChildProcess help({RUCKMOOR_BINARY, "--help"}, dir + "help.err", dir + "help.out");
    ASSERT_EQ(help.Wait(), 0);
    if (ReadFile(dir + "help.out").find("--bots") == std::string::npos) GTEST_SKIP() << "this build has no bots yet";
    // ten minutes of play with no score limit in reach: flags change hands many times
    ChildProcess host({RUCKMOOR_BINARY, "--headless", "--prefs", dir + "Host-prefs.json", "--config", dir + "config.json",
                       "--log-level", "error", "--report", dir + "Host.json", "--play", "offline", "--game-mode", "CTF",
                       "--scene", "CTF_Harbor", "--bots", "8", "--max-score", "1000", "--seconds", "600", "--speed", "0",
                       "--fixed-dt", "0.0333333", "--seed", "5", "--port", "0"},
                      dir + "Host.err");
    ASSERT_EQ(host.Wait(std::chrono::seconds(540)), 0) << ReadFile(dir + "Host.err");
    const auto report = Report("Host");
    ASSERT_EQ(report["flags"].size(), 2u) << report.dump();
    uint64_t used = 0;
    for (const auto& [kind, counts] : report["powerups"].items()) used += counts["used"].get<uint64_t>();
    EXPECT_GT(used, 10u) << report["powerups"].dump();
    EXPECT_GT(Sum(report, "pickups"), 2u) << report["flags"].dump();
    EXPECT_GT(Sum(report, "drops"), 2u) << report["flags"].dump();
    EXPECT_GE(Sum(report, "captures"), 1u) << report["flags"].dump();
    EXPECT_EQ(report["teams"][0]["captures"].get<uint64_t>() + report["teams"][1]["captures"].get<uint64_t>(),
              Sum(report, "captures"));
}

TEST_F(CollectiblesRun, AClientJoiningAfterAFlagWasTakenReportsTheFlagsAsTheHostDoes) {
    const std::string assets = Arena({{"RedSpawn", kRedSpawn}, {"BlueFlag", kBlueFlagAtRed}});
    ChildProcess host(HostArgs(assets, "40"), dir + "Host.err");
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(WaitForText(dir + "Host.err", "carried by Host", std::chrono::seconds(30))) << ReadFile(dir + "Host.err");
    // the client's own soldier starts in the blue base, far from both flags, and ends well before
    // the host does
    ChildProcess late(ClientArgs("Late", assets, "12"), dir + "Late.err");
    EXPECT_EQ(late.Wait(), 0) << ReadFile(dir + "Late.err");
    EXPECT_EQ(host.Wait(), 0) << ReadFile(dir + "Host.err");

    const auto there = Report("Host"), here = Report("Late");
    ASSERT_EQ(there["flags"].size(), 2u) << there.dump();
    ASSERT_EQ(here["flags"].size(), 2u) << here.dump();
    EXPECT_EQ(FlagOf(there, 1)["state"], "carried");
    EXPECT_EQ(FlagOf(there, 1)["carrier"], "Host");
    for (int team : {0, 1}) {
        SCOPED_TRACE(team);
        const auto& a = FlagOf(there, team);
        const auto& b = FlagOf(here, team);
        EXPECT_EQ(b["state"], a["state"]);
        EXPECT_EQ(b["carrier"], a["carrier"]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(b["position"][i].get<double>(), a["position"][i].get<double>(), 0.1);
    }
    EXPECT_EQ(here["collects"], there["collects"]);
}

}  // namespace
