// Online play across home routers, as real processes in a simulated internet (SimulatedInternet.h):
// the matchmaker, the backup registry and the address lookup on the services host, a TURN relay
// (coturn through scripts/relay-server.sh) on the relay host, players behind router A, behind
// router B and directly on the wan. Every socket of the run lives in those namespaces; the runs
// pace themselves to real time as online play does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/apps/ChildProcess.h"
#include "tests/apps/ReportFile.h"
#include "tests/apps/SimulatedInternet.h"

using namespace std::chrono_literals;
using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;
using Ruckmoor::Testing::SimulatedInternet;
using Ruckmoor::Testing::WaitForText;
using Host = SimulatedInternet::Host;

namespace {

constexpr int kMatchmakerPort = 20205, kLookupPort = 8080, kRegistryPort = 8081;
constexpr const char* kRelayUser = "ruck";
constexpr const char* kRelayPassword = "relay-pass-5581";

struct NatProcesses : ::testing::Test {
    void SetUp() override {
        dir = ::testing::TempDir() + "ruckmoor-nat-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    }
    void TearDown() override {
        services.clear();  // before the namespaces they run in go
        net.reset();
        std::system(("rm -rf " + dir).c_str());
    }

    /// Builds the internet; false (the test skips) where namespaces cannot be made.
    bool BuildInternet(SimulatedInternet::Nat nat = SimulatedInternet::Nat::Cone, bool secondPlayerA = false) {
        net = std::make_unique<SimulatedInternet>(nat, 0, secondPlayerA);
        return net->ok();
    }
    std::string Log(const std::string& who) const { return dir + who + ".err"; }

    /// Matchmaker, registry and lookup on the services host, each listening once this returns.
    void StartServices() {
        for (const auto& [which, port] : std::vector<std::pair<std::string, int>>{
                 {"matchmaker", kMatchmakerPort}, {"registry", kRegistryPort}, {"lookup", kLookupPort}}) {
            services.emplace_back(net->Inside(Host::Services, {RUCKMOOR_SERVICES, which, "--port", std::to_string(port),
                                                               "--bind", SimulatedInternet::kServicesAddress}),
                                  Log(which), dir + which + ".out");
            ASSERT_TRUE(WaitForText(dir + which + ".out", "listening on port", 20s)) << ReadFile(Log(which));
        }
    }
    /// The relay on the relay host, its port bound once this returns.
    void StartRelay() {
        ASSERT_TRUE(net->RunInside(Host::Relay,
                                   {SimulatedInternet::ScriptPath("relay-server.sh"), "start", "--background", "--listen",
                                    SimulatedInternet::kRelayAddress, "--user", kRelayUser, "--password", kRelayPassword,
                                    "--dir", dir + "relay"},
                                   dir + "relay-start.out"))
            << ReadFile(dir + "relay-start.out");
    }
    void StopRelay() {
        ASSERT_TRUE(net->RunInside(Host::Relay, {SimulatedInternet::ScriptPath("relay-server.sh"), "stop", "--dir", dir + "relay"}));
    }
    /// The relay's settings every player shares, with `password` as its credential.
    static nlohmann::json RelaySettings(const std::string& password = kRelayPassword) {
        // the relay path itself: a pair of cone routers would otherwise move onto a direct path
        return {{"relay.server", SimulatedInternet::kRelayAddress},
                {"relay.user", kRelayUser},
                {"relay.password", password},
                {"relay.direct", false}};
    }
    /// Settings every player shares: the services on the wan, the public address from the lookup
    /// (as a host that knows it sits behind NAT would set it), a short connect time-out.
    void WriteConfig(const nlohmann::json& extra = nlohmann::json::object()) {
        const std::string services = SimulatedInternet::kServicesAddress;
        nlohmann::json config = {{"matchmakerURL", services},
                                 {"matchmakerPort", kMatchmakerPort},
                                 {"matchmakerRetryWait", 1},
                                 {"registryEndpoint", "http://" + services + ":" + std::to_string(kRegistryPort) + "/dbhand.asmx"},
                                 {"externalIPSource", "http://" + services + ":" + std::to_string(kLookupPort) + "/"},
                                 {"net.connectTimeout", 4}};
        config.update(extra);
        std::ofstream(dir + "config.json") << config.dump();
    }
    ChildProcess Game(Host where, const std::string& who, int seconds) {
        return ChildProcess(net->Inside(where, {RUCKMOOR_BINARY, "--headless", "--speed", "1", "--play", "online",
                                                "--autopilot", "--port", "7777", "--seconds", std::to_string(seconds),
                                                "--name", who, "--prefs", dir + who + "-prefs.json", "--config",
                                                dir + "config.json", "--log-level", "info", "--report", dir + who + ".json"}),
                            Log(who));
    }
    nlohmann::json Report(const std::string& who) const { return Ruckmoor::Testing::ReadReport(dir + who + ".json"); }

    /// Services and relay up, host A behind router A hosting through the relay, client B started
    /// in `client` and admitted into A's match.
    void StartRelayedMatch(Host client, int clientSeconds, ChildProcess& a, ChildProcess& b,
                           const nlohmann::json& relaySettings = RelaySettings()) {
        StartServices();
        StartRelay();
        WriteConfig(relaySettings);
        a = Game(Host::PlayerA, "A", 300);
        ASSERT_TRUE(WaitForText(Log("registry"), std::string("Registry: published ") + SimulatedInternet::kRelayAddress, 20s))
            << ReadFile(Log("A"));
        b = Game(client, "B", clientSeconds);
        ASSERT_TRUE(WaitForText(Log("A"), "Admitted client 1", 40s)) << ReadFile(Log("A")) << ReadFile(Log("B"));
    }

    std::string dir;
    std::unique_ptr<SimulatedInternet> net;
    std::vector<ChildProcess> services;
};

// Without a relay the host announces its router's public address, and router A drops what the
// client behind router B sends there: the client gives up and hosts a match of its own.
TEST_F(NatProcesses, WithoutARelayAClientBehindOneRouterCannotJoinAHostBehindAnother) {
    if (!BuildInternet()) GTEST_SKIP() << net->error();
    StartServices();
    WriteConfig();

    ChildProcess a = Game(Host::PlayerA, "A", 25);
    ASSERT_TRUE(WaitForText(Log("registry"), std::string("Registry: published ") + SimulatedInternet::kRouterAAddress, 20s))
        << ReadFile(Log("A"));
    ChildProcess b = Game(Host::PlayerB, "B", 14);
    ASSERT_EQ(b.Wait(60s), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Wait(60s), 0) << ReadFile(Log("A"));

    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object()) << ReadFile(Log("A"));
    ASSERT_TRUE(reportB.is_object()) << ReadFile(Log("B"));
    EXPECT_EQ(reportA["network"]["path"], "hosted");
    EXPECT_EQ(reportA["connectedClients"].size(), 1u) << reportA.dump();
    EXPECT_EQ(reportB["network"]["path"], "hosted") << reportB.dump();
    EXPECT_TRUE(reportB["isServer"].get<bool>());
    const std::string logB = ReadFile(Log("B"));
    EXPECT_NE(logB.find(std::string("##ERROR INTERCEPTED## no response received from host ") +
                        SimulatedInternet::kRouterAAddress + ":"),
              std::string::npos)
        << logB;
}

// The host behind router A announces its relayed address; the client behind router B reaches it
// through the relay and both play the match out.
void ExpectJoinedThroughTheRelay(const nlohmann::json& host, const nlohmann::json& client) {
    EXPECT_EQ(host["network"]["path"], "hosted");
    EXPECT_EQ(host["network"]["transport"], "relayed") << host["network"].dump();
    EXPECT_EQ(client["network"]["path"], "joined") << client["network"].dump();
    EXPECT_EQ(client["network"]["transport"], "relayed");
    EXPECT_EQ(client["network"]["host"], SimulatedInternet::kRelayAddress) << "the announced address is the relayed one";
    for (const auto* report : {&host, &client}) {
        const nlohmann::json& relay = (*report)["network"]["relay"];
        ASSERT_TRUE(relay.is_object()) << report->dump();
        EXPECT_EQ(relay["relayedAddress"].get<std::string>().rfind(std::string(SimulatedInternet::kRelayAddress) + ":", 0), 0u)
            << relay.dump();
        EXPECT_GT(relay["bytesToRelay"].get<uint64_t>(), 1000u) << relay.dump();
        EXPECT_GT(relay["bytesFromRelay"].get<uint64_t>(), 1000u) << relay.dump();
    }
}

// The host's report is written after the client has gone (its character with it; with a remote
// player once admitted the host plays without bots, so nothing scores after that): the teams'
// scores and the host's own character are what both saw.
void ExpectTheSameMatch(const nlohmann::json& host, const nlohmann::json& client, const std::string& hostName,
                        const std::string& clientName) {
    ASSERT_EQ(host["teams"].size(), client["teams"].size());
    for (size_t t = 0; t < host["teams"].size(); ++t) EXPECT_EQ(host["teams"][t]["score"], client["teams"][t]["score"]) << t;
    const nlohmann::json hostOnHost = Ruckmoor::Testing::CharacterNamed(host, hostName);
    const nlohmann::json hostOnClient = Ruckmoor::Testing::CharacterNamed(client, hostName);
    const nlohmann::json clientOnClient = Ruckmoor::Testing::CharacterNamed(client, clientName);
    ASSERT_FALSE(hostOnHost.is_null()) << host.dump();
    ASSERT_FALSE(hostOnClient.is_null()) << client.dump();
    ASSERT_FALSE(clientOnClient.is_null()) << client.dump();
    for (const char* field : {"team", "kills", "deaths", "bot"}) EXPECT_EQ(hostOnHost[field], hostOnClient[field]) << field;
    int humans = 0;
    for (const auto& c : client["characters"]) humans += c["bot"].get<bool>() ? 0 : 1;
    EXPECT_EQ(humans, 2) << client.dump();
}

struct RelayedJoin {
    const char* name;
    SimulatedInternet::Nat nat;
    Host client;
    int clientSeconds;
};

void PrintTo(const RelayedJoin& c, std::ostream* os) { *os << c.name; }

struct NatRelayed : NatProcesses, ::testing::WithParamInterface<RelayedJoin> {};

// Host behind router A with the relay; the client behind router B (cone or symmetric NAT) or on
// the wan joins through the relay and plays; then it stops, the host after it.
TEST_P(NatRelayed, TheClientJoinsTheHostBehindRouterAThroughTheRelayAndBothPlay) {
    const RelayedJoin c = GetParam();
    if (!BuildInternet(c.nat)) GTEST_SKIP() << net->error();
    ChildProcess a, b;
    ASSERT_NO_FATAL_FAILURE(StartRelayedMatch(c.client, c.clientSeconds, a, b));
    ASSERT_EQ(b.Wait(std::chrono::seconds(c.clientSeconds * 3 + 30)), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Stop(), 0) << ReadFile(Log("A"));

    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object()) << ReadFile(Log("A"));
    ASSERT_TRUE(reportB.is_object()) << ReadFile(Log("B"));
    ExpectJoinedThroughTheRelay(reportA, reportB);
    ExpectTheSameMatch(reportA, reportB, "A", "B");
    EXPECT_GE(reportB["gameTime"].get<double>(), c.clientSeconds - 0.5);
    EXPECT_FALSE(reportB["isServer"].get<bool>()) << "it stayed in the host's match";
    EXPECT_EQ(ReadFile(Log("A")).find(kRelayPassword), std::string::npos);
    EXPECT_EQ(ReadFile(Log("B")).find(kRelayPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Routers, NatRelayed,
                         ::testing::Values(RelayedJoin{"ConeToCone", SimulatedInternet::Nat::Cone, Host::PlayerB, 42},
                                           RelayedJoin{"SymmetricToSymmetric", SimulatedInternet::Nat::Symmetric, Host::PlayerB, 20},
                                           RelayedJoin{"WanPlayerToCone", SimulatedInternet::Nat::Cone, Host::WanPlayer, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// The relay goes away mid-match: the client has lost its host and hosts a match of its own.
TEST_F(NatProcesses, WithTheRelayStoppedMidMatchTheClientTakesTheLostHostPath) {
    if (!BuildInternet()) GTEST_SKIP() << net->error();
    ChildProcess a, b;
    ASSERT_NO_FATAL_FAILURE(StartRelayedMatch(Host::PlayerB, 300, a, b));
    StopRelay();
    ASSERT_TRUE(WaitForText(Log("B"), "##ERROR INTERCEPTED## ", 60s)) << ReadFile(Log("B"));
    ASSERT_TRUE(WaitForText(Log("B"), "hosting without the relay", 60s)) << "B hosts a match of its own\n" << ReadFile(Log("B"));
    EXPECT_EQ(b.Stop(), 0);
    EXPECT_EQ(a.Stop(), 0);

    const nlohmann::json reportB = Report("B");
    ASSERT_TRUE(reportB.is_object()) << ReadFile(Log("B"));
    EXPECT_TRUE(reportB["isServer"].get<bool>()) << reportB.dump() << ReadFile(Log("B"));
}

// Credentials the relay refuses: a clear error line naming the relay and the user, never the
// password. The host plays on without the relay, announcing its direct address; the client cannot
// reach it through the relay either and hosts a match of its own.
TEST_F(NatProcesses, WithWrongRelayCredentialsBothSaySoAndFallBackToTheirOwnMatches) {
    if (!BuildInternet()) GTEST_SKIP() << net->error();
    StartServices();
    StartRelay();
    const std::string wrong = "not-the-password-77";
    WriteConfig(RelaySettings(wrong));

    ChildProcess a = Game(Host::PlayerA, "A", 24);
    ASSERT_TRUE(WaitForText(Log("registry"), std::string("Registry: published ") + SimulatedInternet::kRouterAAddress, 30s))
        << "the direct address, as without a relay\n" << ReadFile(Log("A"));
    ChildProcess b = Game(Host::PlayerB, "B", 14);
    ASSERT_EQ(b.Wait(60s), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Wait(60s), 0) << ReadFile(Log("A"));

    const std::string refused = std::string("##ERROR INTERCEPTED## the relay ") + SimulatedInternet::kRelayAddress +
                                ":3478 refused the credentials of user '" + kRelayUser + "'";
    for (const std::string who : {"A", "B"}) {
        SCOPED_TRACE(who);
        const std::string log = ReadFile(Log(who));
        EXPECT_NE(log.find(refused), std::string::npos) << log;
        EXPECT_EQ(log.find(wrong), std::string::npos) << "the password is never logged";
        const nlohmann::json report = Report(who);
        ASSERT_TRUE(report.is_object()) << log;
        EXPECT_TRUE(report["isServer"].get<bool>()) << report.dump();
        EXPECT_EQ(report["network"]["transport"], "direct");
    }
    EXPECT_NE(ReadFile(Log("A")).find("hosting without the relay"), std::string::npos);
    EXPECT_EQ(Report("A")["connectedClients"].size(), 1u) << "B never reached A";
}

// ---- the direct path after relaying ---------------------------------------------------------------

nlohmann::json DirectSettings() {
    nlohmann::json settings = NatProcesses::RelaySettings();
    settings["relay.direct"] = true;
    return settings;
}

/// The moves between paths stamped by the game clock too: one stamp per move, inside the match,
/// in order.
void ExpectGameTimeStamps(const nlohmann::json& report) {
    const nlohmann::json& direct = report["network"]["relay"]["direct"];
    const double end = report["gameTime"].get<double>();
    for (const auto& [real, game] : {std::pair{"switchedAt", "switchedAtGameTime"}, std::pair{"fellBackAt", "fellBackAtGameTime"}}) {
        SCOPED_TRACE(game);
        ASSERT_EQ(direct[game].size(), direct[real].size()) << direct.dump();
        double before = 0;
        for (const auto& t : direct[game]) {
            EXPECT_GE(t.get<double>(), before) << direct.dump();
            EXPECT_LE(t.get<double>(), end) << direct.dump();
            before = t.get<double>();
        }
    }
}

/// What one device sent after its first move onto the direct path went direct, at least 95 % of it.
void ExpectMostlyDirectOut(const nlohmann::json& report) {
    const nlohmann::json& direct = report["network"]["relay"]["direct"];
    ASSERT_FALSE(direct["switchedAt"].empty()) << direct.dump();
    const double directBytes = direct["bytesDirectOut"].get<double>();
    const double relayedAfter = direct["bytesToRelayAfterSwitch"].get<double>();
    EXPECT_GE(directBytes / (directBytes + relayedAfter), 0.95) << direct.dump();
    EXPECT_GT(direct["bytesDirectIn"].get<double>(), 0) << direct.dump();
    ExpectGameTimeStamps(report);
}

/// The client's view of the pair's paths: it moved onto the direct path within 3 s of its relayed
/// session coming up, and at least 95 % of what it sent after that went direct.
void ExpectPunchedSoonAndMostlyDirect(const nlohmann::json& client) {
    const nlohmann::json& relay = client["network"]["relay"];
    const nlohmann::json& direct = relay["direct"];
    ASSERT_FALSE(direct["switchedAt"].empty()) << relay.dump();
    ASSERT_FALSE(direct["connectedAt"].is_null()) << relay.dump();
    EXPECT_LE(direct["switchedAt"][0].get<double>() - direct["connectedAt"].get<double>(), 3.0) << relay.dump();
    ExpectMostlyDirectOut(client);
}

// Both behind cone routers: the pair moves from the relay onto a direct path and plays the match
// out on it.
TEST_F(NatProcesses, BehindConeRoutersThePairMovesOntoADirectPath) {
    if (!BuildInternet(SimulatedInternet::Nat::Cone)) GTEST_SKIP() << net->error();
    ChildProcess a, b;
    ASSERT_NO_FATAL_FAILURE(StartRelayedMatch(Host::PlayerB, 20, a, b, DirectSettings()));
    ASSERT_EQ(b.Wait(90s), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Stop(), 0) << ReadFile(Log("A"));
    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object() && reportB.is_object()) << ReadFile(Log("A")) << ReadFile(Log("B"));
    EXPECT_EQ(reportB["network"]["transport"], "punched") << reportB["network"].dump();
    EXPECT_EQ(reportB["network"]["path"], "joined");
    ExpectPunchedSoonAndMostlyDirect(reportB);
    EXPECT_TRUE(reportB["network"]["relay"]["direct"]["fellBackAt"].empty());
    SCOPED_TRACE("the host's way back");
    EXPECT_EQ(reportA["network"]["transport"], "punched") << reportA["network"].dump();
    ExpectMostlyDirectOut(reportA);
    ExpectTheSameMatch(reportA, reportB, "A", "B");
}

// Both behind router A: the pair moves onto the direct path between their LAN addresses, never
// through the router's public one (which does not loop back inside).
TEST_F(NatProcesses, BehindTheSameRouterThePairGoesDirectOverTheirLan) {
    if (!BuildInternet(SimulatedInternet::Nat::Cone, true)) GTEST_SKIP() << net->error();
    ChildProcess a, b;
    ASSERT_NO_FATAL_FAILURE(StartRelayedMatch(Host::SecondPlayerA, 15, a, b, DirectSettings()));
    ASSERT_TRUE(WaitForText(Log("B"), "is reached directly at", 20s)) << ReadFile(Log("B"));
    ASSERT_EQ(b.Wait(90s), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Stop(), 0) << ReadFile(Log("A"));
    for (const auto& [who, peer] : {std::pair{"B", SimulatedInternet::kPlayerAAddress},
                                    std::pair{"A", SimulatedInternet::kSecondPlayerAAddress}}) {
        SCOPED_TRACE(who);
        const std::string log = ReadFile(Log(who));
        EXPECT_NE(log.find(std::string("is reached directly at ") + peer + ":"), std::string::npos) << log;
        EXPECT_EQ(log.find(std::string("is reached directly at ") + SimulatedInternet::kRouterAAddress), std::string::npos)
            << log;
    }
    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object() && reportB.is_object()) << ReadFile(Log("A")) << ReadFile(Log("B"));
    EXPECT_EQ(reportB["network"]["transport"], "punched") << reportB["network"].dump();
    ExpectPunchedSoonAndMostlyDirect(reportB);
    ExpectMostlyDirectOut(reportA);
    ExpectTheSameMatch(reportA, reportB, "A", "B");
}

// Symmetric routers map each destination anew: no probe gets through, the pair stays relayed and
// the match plays.
TEST_F(NatProcesses, BehindSymmetricRoutersThePairStaysRelayed) {
    if (!BuildInternet(SimulatedInternet::Nat::Symmetric)) GTEST_SKIP() << net->error();
    ChildProcess a, b;
    ASSERT_NO_FATAL_FAILURE(StartRelayedMatch(Host::PlayerB, 15, a, b, DirectSettings()));
    ASSERT_EQ(b.Wait(90s), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Stop(), 0) << ReadFile(Log("A"));
    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object() && reportB.is_object()) << ReadFile(Log("A")) << ReadFile(Log("B"));
    for (const auto* r : {&reportA, &reportB}) {
        EXPECT_EQ((*r)["network"]["transport"], "relayed") << (*r)["network"].dump();
        EXPECT_TRUE((*r)["network"]["relay"]["direct"]["switchedAt"].empty());
        EXPECT_GT((*r)["network"]["relay"]["bytesToRelay"].get<uint64_t>(), 1000u);
    }
    ExpectTheSameMatch(reportA, reportB, "A", "B");
}

// The direct path cut between the two routers only (the relay still reachable): the pair is back on
// the relay within 2 s and the match goes on to the end, both reports agreeing.
TEST_F(NatProcesses, ACutDirectPathFallsBackToTheRelayAndTheMatchGoesOn) {
    if (!BuildInternet(SimulatedInternet::Nat::Cone)) GTEST_SKIP() << net->error();
    ChildProcess a, b;
    ASSERT_NO_FATAL_FAILURE(StartRelayedMatch(Host::PlayerB, 25, a, b, DirectSettings()));
    ASSERT_TRUE(WaitForText(Log("B"), "is reached directly at", 20s)) << ReadFile(Log("B"));
    for (const char* way : {"daddr", "saddr"})
        ASSERT_TRUE(net->RunInside(Host::RouterA, {"nft", "insert", "rule", "inet", "filter", "forward", "ip", way,
                                                   SimulatedInternet::kRouterBAddress, "drop"}));
    const auto cut = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForText(Log("B"), "back on the relay", 20s)) << ReadFile(Log("B"));
    // the fall-back itself is due 1.5 s after the last answered keep-alive; the rest is the
    // polling of the log and a loaded machine
    EXPECT_LE(std::chrono::steady_clock::now() - cut, 2500ms);
    ASSERT_EQ(b.Wait(90s), 0) << ReadFile(Log("B"));
    ASSERT_EQ(a.Stop(), 0) << ReadFile(Log("A"));
    const nlohmann::json reportA = Report("A"), reportB = Report("B");
    ASSERT_TRUE(reportA.is_object() && reportB.is_object()) << ReadFile(Log("A")) << ReadFile(Log("B"));
    EXPECT_FALSE(reportB["isServer"].get<bool>()) << "it stayed in the host's match";
    EXPECT_EQ(reportB["network"]["path"], "joined");
    const nlohmann::json& direct = reportB["network"]["relay"]["direct"];
    ASSERT_FALSE(direct["fellBackAt"].empty()) << direct.dump();
    EXPECT_GT(direct["fellBackAt"][0].get<double>(), direct["switchedAt"][0].get<double>());
    ASSERT_NO_FATAL_FAILURE(ExpectGameTimeStamps(reportB));
    EXPECT_GT(direct["fellBackAtGameTime"][0].get<double>(), direct["switchedAtGameTime"][0].get<double>());
    ExpectTheSameMatch(reportA, reportB, "A", "B");
}

}  // namespace
