// Real processes playing on a LAN of their own: each in a network namespace that the test makes,
// joined by a bridge, broadcasting to the segment's directed broadcast address (the default).
// Every run paces itself to real time (--speed 1), as the search does.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "IsolatedSegment.h"
#include "engine/io/UdpSocket.h"
#include "net/lan/DiscoveryDatagram.h"

using namespace Ruckmoor;
using namespace Ruckmoor::Testing;

namespace {

constexpr int64_t kApplicationId = 424242;
constexpr uint16_t kDiscoveryPort = 47777;  // the default
const std::string kAnswering = "LAN discovery: answering broadcasts for the ";
constexpr const char* kTimeout = "Timeout: did not find any matches on the local network. Creating our own room...";

struct LanProcessTest : ::testing::Test {
    void SetUp() override {
        dir = ::testing::TempDir() + "ruckmoor-lan-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "config.json") << R"({"lan.applicationId": ")" << kApplicationId << R"("})";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // `who` plays LAN on machine `machine` with `extra` options; its log and report go to dir.
    ChildProcess Play(const IsolatedSegment& lan, int machine, const std::string& who, std::vector<std::string> extra) {
        std::vector<std::string> args = {RUCKMOOR_BINARY, "--headless", "--speed", "1", "--play", "lan",
                                         "--prefs", dir + who + "-prefs.json", "--config", dir + "config.json",
                                         "--name", who, "--report", dir + who + ".json"};
        args.insert(args.end(), extra.begin(), extra.end());
        return ChildProcess(lan.Inside(machine, args), Log(who));
    }
    // `who` plays LAN on machine 0 and, finding nobody, hosts; `answering` tells whether it got as
    // far as answering broadcasts.
    ChildProcess Host(const IsolatedSegment& lan, const std::string& who, const std::string& mode, bool& answering) {
        ChildProcess host = Play(lan, 0, who, {"--game-mode", mode, "--seconds", "60"});
        answering = WaitForText(Log(who), kAnswering + mode, std::chrono::seconds(40));
        return host;
    }
    std::string Log(const std::string& who) const { return dir + who + ".log"; }
    nlohmann::json Report(const std::string& who) const {
        std::ifstream in(dir + who + ".json");
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    }

    std::string dir;
};

#define REQUIRE_SEGMENT(lan)                                                                      \
    if (!(lan).ok()) GTEST_SKIP() << "skipped: cannot build a network of namespaces here: " << (lan).error()

TEST_F(LanProcessTest, TwoSearchersOnTheSegmentFindTheHostAndJoinItAsClients) {
    IsolatedSegment lan(3);
    REQUIRE_SEGMENT(lan);
    bool answering = false;
    ChildProcess host = Host(lan, "Host", "TDM", answering);
    ASSERT_TRUE(answering) << ReadFile(Log("Host"));
    std::vector<ChildProcess> searchers;
    for (int i = 1; i <= 2; ++i) searchers.push_back(Play(lan, i, "Searcher" + std::to_string(i), {"--seconds", "6"}));
    for (auto& s : searchers) EXPECT_EQ(s.Wait(), 0);
    EXPECT_EQ(host.Stop(), 0);

    for (int i = 1; i <= 2; ++i) {
        const std::string who = "Searcher" + std::to_string(i);
        SCOPED_TRACE(who);
        const auto report = Report(who);
        ASSERT_TRUE(report.is_object()) << ReadFile(Log(who));
        EXPECT_EQ(report["mode"], "LAN");
        EXPECT_EQ(report["network"]["path"], "discovered");
        EXPECT_EQ(report["network"]["host"], IsolatedSegment::Address(0));
        EXPECT_EQ(report["network"]["port"], 7777);
        EXPECT_FALSE(report["isServer"].get<bool>());
        const auto me = report["clientId"].get<uint64_t>();
        EXPECT_NE(me, 0u);
        int mine = 0;
        for (const auto& c : report["characters"]) mine += c["owner"] == me && c["name"] == who;
        EXPECT_EQ(mine, 1) << report.dump();  // admitted into the host's match
    }
    const auto hostReport = Report("Host");
    ASSERT_TRUE(hostReport.is_object()) << ReadFile(Log("Host"));
    EXPECT_EQ(hostReport["network"]["path"], "hosted");
    EXPECT_EQ(hostReport["network"]["host"], IsolatedSegment::Address(0));
    EXPECT_EQ(hostReport["network"]["answersSent"], 2);
    EXPECT_EQ(hostReport["network"]["broadcastsSent"], 4);  // its own search before it hosted
}

TEST_F(LanProcessTest, ATdmSearcherIgnoresACtfHostAndHostsItsOwnMatchAfterEightSeconds) {
    IsolatedSegment lan(2);
    REQUIRE_SEGMENT(lan);
    bool answering = false;
    ChildProcess ctf = Host(lan, "Ctf", "CTF", answering);
    ASSERT_TRUE(answering) << ReadFile(Log("Ctf"));
    ChildProcess tdm = Play(lan, 1, "Tdm", {"--game-mode", "TDM", "--seconds", "13"});
    ASSERT_TRUE(WaitForText(Log("Tdm"), "LAN discovery: searching", std::chrono::seconds(20)));
    const auto searching = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForText(Log("Tdm"), kTimeout, std::chrono::seconds(20))) << ReadFile(Log("Tdm"));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - searching).count();
    EXPECT_GT(waited, 7.0);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(tdm.Wait(), 0);
    EXPECT_EQ(ctf.Stop(), 0);

    const auto report = Report("Tdm");
    ASSERT_TRUE(report.is_object()) << ReadFile(Log("Tdm"));
    EXPECT_EQ(report["network"]["path"], "hosted");
    EXPECT_EQ(report["network"]["broadcastsSent"], 4);
    EXPECT_TRUE(report["isServer"].get<bool>());
    const std::string scene = report["scene"];
    EXPECT_TRUE(scene.rfind("TDM", 0) == 0 || scene == "Game") << scene;
    EXPECT_NE(ReadFile(Log("Tdm")).find(IsolatedSegment::Address(0) + ":7777 hosts a CTF match; not ours"), std::string::npos);
    EXPECT_EQ(Report("Ctf")["network"]["answersSent"], 4);  // it answered; the searcher declined
}

// Random bytes, a third of them behind our application id so that they reach the deeper checks;
// never by chance the one sound broadcast.
std::vector<Engine::Bytes> HostileDatagrams(int count) {
    std::mt19937 random(1234);
    std::vector<Engine::Bytes> out;
    const Engine::Bytes sound = EncodeBroadcast(kApplicationId);
    for (int i = 0; i < count; ++i) {
        Engine::Bytes d(random() % 300);
        for (auto& b : d) b = static_cast<uint8_t>(random());
        if (i % 3 == 0) {
            Engine::Bytes header = i % 2 ? EncodeBroadcast(kApplicationId) : EncodeResponse(kApplicationId, {"10.77.0.9", 1, "TDM"});
            d.insert(d.begin(), header.begin(), header.begin() + 9);
        }
        if (d == sound) d.push_back(0);
        out.push_back(std::move(d));
    }
    return out;
}

TEST_F(LanProcessTest, AThousandRandomDatagramsChangeNothingAtAHost) {
    IsolatedSegment lan(2);
    REQUIRE_SEGMENT(lan);
    bool answering = false;
    ChildProcess host = Host(lan, "Host", "TDM", answering);
    ASSERT_TRUE(answering) << ReadFile(Log("Host"));

    std::optional<DiscoveryResponseData> answer;
    const bool entered = lan.RunInside(1, [&] {
        Engine::UdpSocket prober;
        prober.Open({.broadcast = true});
        const auto datagrams = HostileDatagrams(1000);
        for (size_t i = 0; i < datagrams.size(); ++i) {
            prober.BeginSendTo(IsolatedSegment::Address(0), kDiscoveryPort, datagrams[i]);
            if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the host reads once a frame
            prober.Poll();
        }
        // afterwards the host still answers a sound broadcast, with the address it is reached at
        prober.BeginSendTo(IsolatedSegment::BroadcastAddress(), kDiscoveryPort, EncodeBroadcast(kApplicationId));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!answer && std::chrono::steady_clock::now() < deadline) {
            for (const auto& d : prober.Receive()) {
                DiscoveryResponseData r;
                if (DecodeResponse(d.bytes, kApplicationId, r) == DatagramFault::None) answer = r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ASSERT_TRUE(entered);
    ASSERT_TRUE(answer) << "no answer after the flood";
    EXPECT_EQ(*answer, (DiscoveryResponseData{IsolatedSegment::Address(0), 7777, "TDM"}));
    ASSERT_TRUE(host.running());
    EXPECT_EQ(host.Stop(), 0);

    const auto report = Report("Host");
    ASSERT_TRUE(report.is_object()) << ReadFile(Log("Host"));
    EXPECT_TRUE(report["isServer"].get<bool>());
    EXPECT_EQ(report["connectedClients"], nlohmann::json::array({0}));
    EXPECT_EQ(report["characters"].size(), 1u);
    EXPECT_EQ(report["network"]["answersSent"], 1);
    // every one that reached the host was refused (a busy host may leave some in a full system buffer)
    const auto refused = report["network"]["datagramsRefused"].get<int>();
    EXPECT_GT(refused, 0);
    EXPECT_LE(refused, 1000);
}

}  // namespace
