// Online play as real processes on loopback: the reference matchmaker and backup registry, a host
// A and a second device B, each started with --play online.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "tests/engine/net/turn/LocalRelay.h"
#include "tests/services/LineClient.h"

using namespace std::chrono_literals;
using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;
using Ruckmoor::Testing::WaitFor;

namespace {

struct OnlineProcesses : ::testing::Test {
    void SetUp() override {
        dir = ::testing::TempDir() + "ruckmoor-online-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    std::string Log(const std::string& who) const { return dir + who + ".err"; }
    /// A reference service listening on a free loopback port; its port is 0 when it did not start.
    ChildProcess Service(const std::string& which, uint16_t& port) {
        ChildProcess service({RUCKMOOR_SERVICES, which, "--port", "0", "--bind", "127.0.0.1"}, Log(which), dir + which + ".out");
        port = 0;
        Ruckmoor::Testing::WaitForText(dir + which + ".out", "\n", 10s);
        const std::string out = ReadFile(dir + which + ".out");
        const size_t at = out.find("listening on port ");
        if (at != std::string::npos) port = static_cast<uint16_t>(std::stoi(out.substr(at + 18)));
        return service;
    }
    /// A loopback port on which nothing listens: a service started and stopped again.
    uint16_t StoppedService(const std::string& which) {
        uint16_t port = 0;
        ChildProcess service = Service(which, port);
        EXPECT_EQ(service.Stop(), 0);
        return port;
    }
    void WriteConfig(uint16_t matchmakerPort, uint16_t registryPort, const nlohmann::json& extra = nlohmann::json::object()) {
        nlohmann::json config = {{"net.listenAddress", "127.0.0.1"}, {"net.advertiseAddress", "127.0.0.1"},
                                 {"matchmakerURL", "127.0.0.1"},     {"matchmakerPort", matchmakerPort},
                                 {"matchmakerRetryWait", 1},
                                 {"registryEndpoint", "http://127.0.0.1:" + std::to_string(registryPort) + "/dbhand.asmx"}};
        config.update(extra);
        std::ofstream(dir + "config.json") << config.dump();
    }
    ChildProcess Game(const std::string& who, int seconds, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {RUCKMOOR_BINARY, "--headless", "--play", "online", "--port", "0", "--seconds",
                                         std::to_string(seconds), "--name", who, "--prefs", dir + who + "-prefs.json", "--config",
                                         dir + "config.json", "--log-level", "info", "--report", dir + who + ".json"};
        args.insert(args.end(), extra.begin(), extra.end());
        return ChildProcess(args, Log(who));
    }
    nlohmann::json Report(const std::string& who) {
        std::ifstream in(dir + who + ".json");
        if (!in) return {};
        return nlohmann::json::parse(in, nullptr, false);
    }
    /// The matchmaker's list of open matches with their data, as a line client sees it.
    static std::string MatchList(uint16_t port) {
        Services::LineClient client(port);
        const std::string answer = client.Ask("1|list|0,10,1").value_or("<no answer>");
        return answer.rfind("list|", 0) == 0 ? answer.substr(5) : answer;
    }
    static bool HasEntry(const std::string& data, const std::string& entry) {
        for (size_t at = data.find(entry); at != std::string::npos; at = data.find(entry, at + 1)) {
            const size_t end = at + entry.size();
            if (at > 0 && data[at - 1] == '|' && (end == data.size() || data[end] == '|')) return true;
        }
        return false;
    }

    void PlayThroughARelay(bool direct);

    std::string dir;
};

TEST_F(OnlineProcesses, BJoinsTheMatchAHostsAndTheListCountsTwoUntilAQuits) {
    uint16_t matchmakerPort = 0, registryPort = 0;
    ChildProcess matchmaker = Service("matchmaker", matchmakerPort);
    ChildProcess registry = Service("registry", registryPort);
    ASSERT_NE(matchmakerPort, 0);
    ASSERT_NE(registryPort, 0);
    WriteConfig(matchmakerPort, registryPort);

    ChildProcess a = Game("A", 12);
    ASSERT_TRUE(WaitFor([&] { return !MatchList(matchmakerPort).empty(); }, 10s)) << ReadFile(Log("A"));
    ChildProcess b = Game("B", 60);
    ASSERT_TRUE(WaitFor([&] { return HasEntry(MatchList(matchmakerPort), "1,PlayerCount,2"); }, 10s))
        << MatchList(matchmakerPort) << "\n" << ReadFile(Log("B"));
    EXPECT_TRUE(HasEntry(MatchList(matchmakerPort), "0,ip,\"127.0.0.1\""));

    ASSERT_EQ(a.Wait(30s), 0) << ReadFile(Log("A"));
    EXPECT_EQ(b.Stop(), 0) << ReadFile(Log("B"));  // before it could host a match of its own
    EXPECT_TRUE(WaitFor([&] { return MatchList(matchmakerPort).empty(); }, 5s)) << MatchList(matchmakerPort);

    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object());
    ASSERT_TRUE(reportB.is_object());
    EXPECT_EQ(reportA["mode"], "Online");
    EXPECT_EQ(reportA["network"]["path"], "hosted");
    EXPECT_EQ(reportA["connectedClients"].size(), 2u) << reportA.dump();
    EXPECT_EQ(reportB["network"]["path"], "joined");
    EXPECT_EQ(reportB["network"]["host"], "127.0.0.1");
    EXPECT_EQ(reportB["network"]["port"], reportA["network"]["port"]);
    EXPECT_EQ(reportB["network"]["matchId"], reportA["network"]["matchId"]);
    EXPECT_NE(reportA["network"]["matchId"], nullptr);
    EXPECT_EQ(reportB["network"]["backUpPort"], std::to_string(reportA["network"]["port"].get<int>()));
    // no relay is configured: both went direct
    for (const auto* r : {&reportA, &reportB}) {
        EXPECT_EQ((*r)["network"]["transport"], "direct");
        EXPECT_EQ((*r)["network"]["relay"], nullptr);
    }
}

// A hosts and B joins through a relay on loopback; with `direct` the pair moves onto a direct path.
void OnlineProcesses::PlayThroughARelay(bool direct) {
    Engine::Testing::LocalRelay relay;
    if (!relay.ok()) GTEST_SKIP() << relay.error();
    uint16_t matchmakerPort = 0, registryPort = 0;
    ChildProcess matchmaker = Service("matchmaker", matchmakerPort);
    ChildProcess registry = Service("registry", registryPort);
    ASSERT_NE(matchmakerPort, 0);
    ASSERT_NE(registryPort, 0);
    WriteConfig(matchmakerPort, registryPort,
                {{"relay.server", relay.server()},
                 {"relay.user", Engine::Testing::LocalRelay::kUser},
                 {"relay.password", Engine::Testing::LocalRelay::kPassword},
                 {"relay.direct", direct}});

    // steered by the autopilot, so that the match carries state both ways
    ChildProcess a = Game("A", 12, {"--autopilot"});
    ASSERT_TRUE(WaitFor([&] { return !MatchList(matchmakerPort).empty(); }, 10s)) << ReadFile(Log("A"));
    ChildProcess b = Game("B", 60, {"--autopilot"});
    ASSERT_TRUE(WaitFor([&] { return HasEntry(MatchList(matchmakerPort), "1,PlayerCount,2"); }, 15s))
        << MatchList(matchmakerPort) << "\n" << ReadFile(Log("B"));
    ASSERT_EQ(a.Wait(30s), 0) << ReadFile(Log("A"));
    EXPECT_EQ(b.Stop(), 0) << ReadFile(Log("B"));

    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object() && reportB.is_object());
    EXPECT_EQ(reportB["network"]["path"], "joined");
    // the announced port is the relay's, not A's own
    const int port = reportA["network"]["port"].get<int>();
    EXPECT_EQ(reportB["network"]["port"], port);
    EXPECT_EQ(reportA["network"]["relay"]["relayedAddress"], "127.0.0.1:" + std::to_string(port));
    for (const auto* r : {&reportA, &reportB}) {
        EXPECT_EQ((*r)["network"]["transport"], direct ? "punched" : "relayed") << r->dump();
        EXPECT_EQ((*r)["network"]["relay"]["server"], relay.server());
        // a report written at the end of the run sees the allocation still held, or already given back
        const std::string allocation = (*r)["network"]["relay"]["allocation"];
        EXPECT_TRUE(allocation == "allocated" || allocation == "released") << allocation;
        // two idle players (the bots hide for them): little, but all of it through the relay
        const nlohmann::json& paths = (*r)["network"]["relay"]["direct"];
        if (direct) {
            EXPECT_EQ(paths["switchedAt"].size(), 1u) << r->dump();
            EXPECT_GT(paths["bytesDirectOut"].get<int>(), (*r)["network"]["relay"]["bytesToRelay"].get<int>());
        } else {
            EXPECT_GT((*r)["network"]["relay"]["bytesToRelay"].get<int>(), 1000);
            EXPECT_GT((*r)["network"]["relay"]["bytesFromRelay"].get<int>(), 1000);
            EXPECT_EQ(paths["bytesDirectOut"], 0);
        }
        EXPECT_EQ((*r)["network"]["relay"]["dropped"], 0);
    }
    // the password stays a secret
    for (const char* who : {"A", "B"})
        EXPECT_EQ(ReadFile(Log(who)).find(Engine::Testing::LocalRelay::kPassword), std::string::npos) << who;
}

TEST_F(OnlineProcesses, ThroughARelayBJoinsAtTheRelayedAddressAndBothReportIt) { PlayThroughARelay(false); }
TEST_F(OnlineProcesses, ARelayedPairMovesOntoTheDirectPathWhenItCan) { PlayThroughARelay(true); }

TEST_F(OnlineProcesses, WithTheMatchmakerStoppedBReachesAThroughTheBackupRegistry) {
    const uint16_t matchmakerPort = StoppedService("matchmaker");
    uint16_t registryPort = 0;
    ChildProcess registry = Service("registry", registryPort);
    ASSERT_NE(matchmakerPort, 0);
    ASSERT_NE(registryPort, 0);
    WriteConfig(matchmakerPort, registryPort);

    ChildProcess a = Game("A", 8);
    ASSERT_TRUE(Ruckmoor::Testing::WaitForText(Log("registry"), "Registry: published 127.0.0.1:", 10s)) << ReadFile(Log("A"));
    ChildProcess b = Game("B", 60);
    ASSERT_EQ(a.Wait(30s), 0) << ReadFile(Log("A"));
    EXPECT_EQ(b.Stop(), 0) << ReadFile(Log("B"));

    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object());
    ASSERT_TRUE(reportB.is_object());
    EXPECT_EQ(reportA["network"]["path"], "hosted");
    EXPECT_EQ(reportA["network"]["matchId"], nullptr);  // no matchmaker, no listed match
    EXPECT_EQ(reportA["connectedClients"].size(), 2u) << reportA.dump();
    EXPECT_EQ(reportB["network"]["path"], "backup");
    EXPECT_EQ(reportB["network"]["backUpIP"], "127.0.0.1");
    EXPECT_EQ(reportB["network"]["port"], reportA["network"]["port"]);
    EXPECT_EQ(ReadFile(Log("registry")).find("&&*&&^++q"), std::string::npos);
}

TEST_F(OnlineProcesses, WithMatchmakerAndRegistryDownBHostsItself) {
    WriteConfig(StoppedService("matchmaker"), StoppedService("registry"));
    ChildProcess b = Game("B", 4);
    ASSERT_EQ(b.Wait(30s), 0) << ReadFile(Log("B"));
    const nlohmann::json report = Report("B");
    ASSERT_TRUE(report.is_object());
    EXPECT_TRUE(report["isServer"].get<bool>());
    EXPECT_EQ(report["network"]["path"], "hosted");
    EXPECT_EQ(report["network"]["backUpIP"], nullptr);
    int humans = 0, bots = 0;
    for (const auto& c : report["characters"]) ++(c["bot"].get<bool>() ? bots : humans);
    EXPECT_EQ(humans, 1);
    EXPECT_LE(bots, 2) << "an online host plays with one or two bots";
}

}  // namespace
