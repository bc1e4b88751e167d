// Real processes playing with bots: a whole headless bot match to its end, twice with one seed,
// and a host whose bots hide when a client joins it (waited for in the logs, not on the clock).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/RunDirectory.h"

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;

namespace {

struct BotRun : Ruckmoor::Testing::RunDirectory {
    BotRun() : RunDirectory("bots") {}

    /// The run `who` (its own store and report) of a player called `name`.
    std::vector<std::string> Args(const std::string& who, std::vector<std::string> more, std::string name = {}) const {
        std::vector<std::string> args{RUCKMOOR_BINARY, "--headless", "--prefs", dir + who + "-prefs.json",
                                      "--config", dir + "config.json", "--log-level", "error",
                                      "--name", name.empty() ? who : name, "--report", dir + who + ".json"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_F(BotRun, EightBotsPlayATeamMatchToFiftyAndOneSeedRepeatsItExactly) {
    const std::vector<std::string> match{"--play", "offline", "--game-mode", "TDM", "--bots", "8", "--max-score", "50",
                                         "--speed", "0", "--seconds", "3600", "--exit-on-game-over", "--seed", "2024",
                                         "--port", "0"};
    // the two runs go side by side: each is the same match
    ChildProcess first(Args("First", match, "Solo"), dir + "First.err");
    ChildProcess second(Args("Second", match, "Solo"), dir + "Second.err");
    ASSERT_EQ(first.Wait(std::chrono::seconds(280)), 0) << ReadFile(dir + "First.err");
    ASSERT_EQ(second.Wait(std::chrono::seconds(280)), 0) << ReadFile(dir + "Second.err");
    const nlohmann::json report = Report("First");
    ASSERT_TRUE(report.is_object());

    ASSERT_TRUE(report["gameOver"].get<bool>());
    const int winner = report["winner"].get<int>();
    ASSERT_EQ(report["teams"].size(), 2u);
    EXPECT_EQ(report["teams"][winner]["score"], 50);
    EXPECT_LT(report["gameOverAt"].get<double>(), 1800) << "bots find each other: the match ends well before the limit";
    EXPECT_EQ(report["bots"]["spawned"], 8);
    EXPECT_EQ(report["bots"]["hidden"], 0);

    int kills[2] = {0, 0}, bots = 0;
    for (const auto& c : report["characters"]) {
        kills[c["team"].get<int>()] += c["kills"].get<int>();
        if (!c["bot"].get<bool>()) continue;
        ++bots;
        EXPECT_GT(c["distanceWalked"].get<double>(), 30) << c.dump();
        EXPECT_GT(c["shots"].get<int>(), 0) << c.dump();
        EXPECT_FALSE(c["hidden"].get<bool>());
    }
    EXPECT_EQ(bots, 8);
    EXPECT_EQ(report["teams"][0]["score"], kills[0]) << "every point is a kill of that team's characters";
    EXPECT_EQ(report["teams"][1]["score"], kills[1]);

    EXPECT_EQ(report, Report("Second")) << "no decision depends on the wall clock";
}

TEST_F(BotRun, AHostsBotsHideOnBothSidesWhenAClientJoinsAndStayGoneAfterItLeaves) {
    const std::string port = std::to_string(Ruckmoor::Testing::FreeLoopbackUdpPort());
    // both run until the test has seen what it checks, however slow the machine
    auto verbose = [](std::vector<std::string> args) {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--log-level") args[i + 1] = "info";
        return args;
    };
    ChildProcess host(verbose(Args("Host", {"--play", "offline", "--bots", "3", "--port", port, "--seconds", "600"})),
                      dir + "Host.err");
    // whether the client comes before the bots or after, they hide: the spawner still makes them
    ChildProcess client(verbose(Args("Client", {"--join", "127.0.0.1:" + port, "--seconds", "600"})), dir + "Client.err");
    const auto hidden = [&](const std::string& who) {
        const std::string log = ReadFile(dir + who + ".err");
        int n = 0;
        for (size_t at = log.find(" hides: "); at != std::string::npos; at = log.find(" hides: ", at + 1)) ++n;
        return n;
    };
    EXPECT_TRUE(Ruckmoor::Testing::WaitFor([&] { return hidden("Host") == 3 && hidden("Client") == 3; },
                                           std::chrono::milliseconds(120000)))
        << ReadFile(dir + "Host.err") << ReadFile(dir + "Client.err");
    ASSERT_EQ(client.Stop(), 0) << ReadFile(dir + "Client.err");
    EXPECT_TRUE(Ruckmoor::Testing::WaitForText(dir + "Host.err", "Client 1 has left the match", std::chrono::seconds(60)));
    ASSERT_EQ(host.Stop(), 0) << ReadFile(dir + "Host.err");

    struct Side { std::string who; int humans; };
    for (const Side& side : {Side{"Client", 2}, Side{"Host", 1}}) {
        const std::string& who = side.who;
        SCOPED_TRACE(who);
        const nlohmann::json report = Report(who);
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["bots"]["spawned"], 3);
        EXPECT_EQ(report["bots"]["hidden"], 3);
        int bots = 0, humans = 0;
        for (const auto& c : report["characters"]) {
            if (!c["bot"].get<bool>()) {
                ++humans;
                continue;
            }
            ++bots;
            EXPECT_TRUE(c["hidden"].get<bool>()) << c.dump();
            EXPECT_FALSE(c["alive"].get<bool>()) << c.dump();
        }
        EXPECT_EQ(bots, 3);
        EXPECT_EQ(humans, side.humans) << "the host outlives its client, whose character left with it";
    }
}

}  // namespace
