// One count of each player's kills, the same on every device, between real processes: a host and
// two clients in a duel arena, where the clients do the killing. Each device's HUD counter, its
// career score (shown and stored) and its own report agree with what the host credited; each
// reports its own soldier's shots and walk and the real team sizes at the end. A host killed in
// the middle of a match keeps the career kills it had made.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/DuelArena.h"

using namespace Ruckmoor::Testing;

namespace {

// Each soldier starts looking north, with the camera behind it: "aim 0 1" fires north.
struct KillCount : ::testing::Test {
    std::unique_ptr<DuelFolder> folder;
    const std::string port = std::to_string(FreeLoopbackUdpPort());

    /// The duel arena with `southSpawn`'s team south.
    const DuelFolder& Arena(const std::string& southSpawn) {
        folder = std::make_unique<DuelFolder>("kill-count", southSpawn);
        return *folder;
    }
    std::string Script(const std::string& who, const std::string& lines) const {
        const std::string file = folder->dir + who + "-input.txt";
        std::ofstream(file) << lines;
        return file;
    }
    std::vector<std::string> Client(const std::string& who, const std::string& script) const {
        auto args = folder->HeadlessArgs(who, who, 120, 2);
        args.insert(args.end(), {"--join", "127.0.0.1:" + port, "--input-script", script});
        return args;
    }
    std::string Errors(const std::string& who) const { return ReadFile(folder->dir + who + ".err"); }
};

int CareerStored(const nlohmann::json& prefs) {
    return prefs.contains("RankKills") ? std::stoi(prefs["RankKills"]["text"].get<std::string>()) : 0;
}

TEST_F(KillCount, TheHudTheCareerAndTheReportAgreeOnEveryDevice) {
    // blue south, red north: the host and whichever client joins second play red, the first blue
    const DuelFolder& duel = Arena("BlueSpawn");
    std::ofstream(duel.dir + "Host-prefs.json") << R"({"RankKills": {"text": "12"}})";
    // the host stands still and never fires: every kill is a client's
    auto hostArgs = duel.HeadlessArgs("Host", "Ada", 120, 2);
    hostArgs.insert(hostArgs.end(), {"--play", "offline", "--bots", "0", "--port", port, "--max-score", "5",
                                     "--respawn-time", "1"});
    ChildProcess host(hostArgs, duel.dir + "Host.err");
    ASSERT_TRUE(host.started());
    // both clients fire north, so the blue one kills; Bob also takes a few steps north now and
    // then (a loaded machine may admit him late)
    ChildProcess bob(Client("Bob", Script("Bob", "4 move 0 1\n4.3 move 0 0\n5 aim 0 1\n"
                                                 "14 move 0 1\n14.3 move 0 0\n24 move 0 1\n24.3 move 0 0\n")),
                     duel.dir + "Bob.err");
    ASSERT_TRUE(bob.started());
    ChildProcess cleo(Client("Cleo", Script("Cleo", "5 aim 0 1\n")), duel.dir + "Cleo.err");
    ASSERT_TRUE(cleo.started());
    EXPECT_EQ(bob.Wait(std::chrono::seconds(150)), 0) << Errors("Bob");
    EXPECT_EQ(cleo.Wait(std::chrono::seconds(60)), 0) << Errors("Cleo");
    EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 0) << Errors("Host");

    const nlohmann::json onHost = duel.Report("Host");
    ASSERT_TRUE(onHost.is_object());
    ASSERT_EQ(onHost["gameOver"], true) << onHost.dump();
    struct Device { const char* who; const char* name; int careerBefore; };
    int clientKills = 0;
    for (const Device& d : {Device{"Host", "Ada", 12}, Device{"Bob", "Bob", 0}, Device{"Cleo", "Cleo", 0}}) {
        SCOPED_TRACE(d.who);
        const nlohmann::json report = duel.Report(d.who);
        ASSERT_TRUE(report.is_object());
        const nlohmann::json own = CharacterNamed(report, d.name);
        ASSERT_TRUE(own.is_object()) << report["characters"].dump();
        const int kills = CharacterNamed(onHost, d.name)["kills"];
        if (std::string(d.who) != "Host") clientKills += kills;
        EXPECT_EQ(own["kills"], kills) << "its own report, as the host credited";
        EXPECT_EQ(report["hud"]["killCounter"], kills) << "the HUD counts kills of players";
        EXPECT_EQ(report["hud"]["careerScore"], d.careerBefore + kills);
        EXPECT_EQ(CareerStored(duel.Prefs(d.who)), d.careerBefore + kills) << "and stores it";
        std::vector<int> sizes;
        for (const auto& team : report["teams"]) sizes.push_back(team["size"]);
        EXPECT_EQ(sizes, (std::vector<int>{2, 1})) << "every player counted at the end, its own included";
        EXPECT_EQ(report["hud"]["sizes"], sizes);
        EXPECT_EQ(report["characters"].size(), 3u);
    }
    EXPECT_EQ(clientKills, 5) << "the winners' kills are a client's";
    EXPECT_EQ(CharacterNamed(onHost, "Ada")["kills"], 0);
    const nlohmann::json bobsOwn = CharacterNamed(duel.Report("Bob"), "Bob");
    EXPECT_GT(bobsOwn["shots"].get<int>(), 0) << "a client reports the shots it fired";
    EXPECT_GT(bobsOwn["distanceWalked"].get<double>(), 1.0) << "and how far it walked";
    const double seenByHost = CharacterNamed(onHost, "Bob")["distanceWalked"];
    EXPECT_NEAR(bobsOwn["distanceWalked"].get<double>(), seenByHost, std::max(1.0, 0.25 * seenByHost))
        << "about as far as the host saw";
}

TEST_F(KillCount, AHostKilledMidMatchKeepsTheCareerKillsItMade) {
    const DuelFolder& duel = Arena("RedSpawn");
    std::ofstream(duel.dir + "Host-prefs.json") << R"({"RankKills": {"text": "12"}})";
    // the host (red, south) fires north at the client from 2 s on; the match would go on for long
    auto hostArgs = duel.HeadlessArgs("Host", "Ada", 300, 2);
    hostArgs.insert(hostArgs.end(), {"--play", "offline", "--bots", "0", "--port", port, "--max-score", "50",
                                     "--respawn-time", "1", "--input-script", duel.AimAhead("Host")});
    ChildProcess host(hostArgs, duel.dir + "Host.err");
    ASSERT_TRUE(host.started());
    ChildProcess bob(Client("Bob", Script("Bob", "# stands still\n")), duel.dir + "Bob.err");
    ASSERT_TRUE(bob.started());
    ASSERT_TRUE(WaitFor([&] { return CareerStored(duel.Prefs("Host")) >= 13; }, std::chrono::seconds(120)))
        << "the first kill is stored while the match goes on\n" << Errors("Host");
    ASSERT_TRUE(host.running()) << "still mid-match";
    host.Kill();  // as the system ends an app: no chance to write anything more
    EXPECT_GE(CareerStored(duel.Prefs("Host")), 13) << "the killed run left its kills in the store";
    bob.Stop();
}

}  // namespace
