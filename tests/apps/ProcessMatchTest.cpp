// Real processes: one host and three clients started with --join on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "tests/FreeLoopbackPort.h"

using Ruckmoor::Testing::ChildProcess;

namespace {

// Settings that keep every socket of a test run on loopback.
std::string LoopbackConfig(const std::string& dir) {
    // The file name is appended directly, so `dir` has to end in a slash.
    const std::string file = dir + "loopback.json";
    // The temporary stream closes at the end of this statement, so the settings are fully written
    // before a process is given the path.
    std::ofstream(file) << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    return file;
}

// No bots are asked for, so four characters can only be the host and its three clients. The host's
// report is the one examined, and the host is given 5 seconds against the clients' 7, so they
// should still be joined when it ends.
TEST(ProcessMatchTest, OneHostAndThreeJoiningClientsMakeTwoTeamsOfTwo) {
    // The process id keeps test binaries running side by side out of each other's folder.
    const std::string dir = ::testing::TempDir() + "ruckmoor-process-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    // The port is settled before anything starts, because the clients need it on their command
    // lines.
    const std::string port = std::to_string(Ruckmoor::Testing::FreeLoopbackUdpPort());
    const std::string config = LoopbackConfig(dir);
    // Preferences and report are named after the player, so four processes can share one folder
    // without overwriting each other's files.
    auto common = [&](const std::string& who) {
        return std::vector<std::string>{RUCKMOOR_BINARY, "--headless", "--prefs", dir + who + "-prefs.json",
                                        "--config", config, "--log-level", "warning",
                                        "--name", who, "--report", dir + who + ".json"};
    };
    auto host = common("Host");
    host.insert(host.end(), {"--play", "offline", "--bots", "0", "--port", port, "--seconds", "5"});
    ChildProcess h(host);
    ASSERT_TRUE(h.started());
    std::vector<ChildProcess> clients;
    for (int i = 1; i <= 3; ++i) {
        auto c = common("Client" + std::to_string(i));
        c.insert(c.end(), {"--join", "127.0.0.1:" + port, "--seconds", "7"});
        clients.emplace_back(c);
    }
    // A failed EXPECT lets the test go on, so the clients are still waited for when the host's
    // exit code is wrong.
    EXPECT_EQ(h.Wait(), 0);
    for (auto& c : clients) EXPECT_EQ(c.Wait(), 0);

    std::ifstream in(dir + "Host.json");
    ASSERT_TRUE(in) << "no host report";
    const auto report = nlohmann::json::parse(in);
    EXPECT_EQ(report["mode"], "Offline");
    EXPECT_TRUE(report["isServer"].get<bool>());
    EXPECT_EQ(report["connectedClients"].size(), 4u);
    // Stops here on a wrong count, since indexing a const JSON array past its end is undefined.
    ASSERT_EQ(report["teams"].size(), 2u);
    EXPECT_EQ(report["teams"][0]["size"], 2);
    EXPECT_EQ(report["teams"][1]["size"], 2);
    ASSERT_EQ(report["characters"].size(), 4u);
    // Counts the characters per team separately, so the sizes the teams state are checked against
    // the soldiers that exist.
    int perTeam[2] = {0, 0};
    for (const auto& c : report["characters"]) ++perTeam[c["team"].get<int>()];
    EXPECT_EQ(perTeam[0], 2);
    EXPECT_EQ(perTeam[1], 2);
    system(("rm -rf " + dir).c_str());
}

// The run number goes only into file names, so both runs get the same seed, frame count and
// settings.
TEST(ProcessMatchTest, AFixedSeedAndFrameTimeRepeatAnOfflineRunExactly) {
    const std::string dir = ::testing::TempDir() + "ruckmoor-repeat-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    nlohmann::json reports[2];
    const std::string config = LoopbackConfig(dir);
    for (int run = 0; run < 2; ++run) {
        const std::string report = dir + "run" + std::to_string(run) + ".json";
        // a fresh store each run, so the random default name is drawn again from the seed
        ChildProcess p({RUCKMOOR_BINARY, "--headless", "--play", "offline", "--bots", "0", "--seed", "1234", "--frames", "90",
                        "--speed", "0", "--port", "0", "--prefs", dir + "prefs" + std::to_string(run) + ".json",
                        "--config", config, "--log-level", "error", "--report", report});
        // Waiting inside the loop makes the runs follow one another, and the report is read only
        // after its process has ended.
        ASSERT_EQ(p.Wait(), 0);
        std::ifstream in(report);
        ASSERT_TRUE(in);
        reports[run] = nlohmann::json::parse(in);
    }
    // Without this check, two equally empty reports would pass as a repeat.
    ASSERT_EQ(reports[0]["characters"].size(), 1u);
    // Compares the whole documents, so a value in the report that varies between runs, such as a
    // clock time, would fail the test.
    EXPECT_EQ(reports[0], reports[1]);
    system(("rm -rf " + dir).c_str());
}

}  // namespace
