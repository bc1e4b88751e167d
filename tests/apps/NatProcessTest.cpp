// Online play across home routers, as real processes in a simulated internet (SimulatedInternet.h):
// the matchmaker, the backup registry and the address lookup on the services host, players behind
// router A, behind router B and directly on the wan. Every socket of the run lives in those
// namespaces; the runs pace themselves to real time as online play does.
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
    bool BuildInternet(SimulatedInternet::Nat nat = SimulatedInternet::Nat::Cone) {
        net = std::make_unique<SimulatedInternet>(nat);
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

}  // namespace
