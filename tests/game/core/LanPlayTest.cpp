// LAN play end to end in one process: real session managers searching, hosting and joining over
// loopback, with broadcasts sent to a loopback address. Real time advances with the frames.
#include <gtest/gtest.h>

#include "net/lan/LanSearch.h"
#include "tests/game/LanTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Ruckmoor::Testing::LanWorld;
using Engine::LogLevel;

namespace {

constexpr float kFrames = 6 * GameTestWorld::kDt;  // how late a routine's waits may add up to
constexpr const char* kTimeoutText = "Timeout: did not find any matches on the local network. Creating our own room...";

TEST(LanPlayTest, ALoneSearcherBroadcastsFourTimesThenHostsAndAnswers) {
    LanWorld lan(0);
    Engine::Device& d = lan.world.host();
    LanWorld::PlayLan(d);
    const float start = LanWorld::Now(d);
    NetworkDiscovery& discovery = LanWorld::Discovery(d);
    EXPECT_TRUE(discovery.IsClient());
    // broadcasts at about 0, 2, 4 and 6 s: each wait ends at the first frame past it, so a few
    // frames of lateness add up
    std::vector<float> broadcasts;
    uint64_t seen = 0;
    ASSERT_TRUE(lan.world.StepUntil([&] {
        if (discovery.counters().broadcastsSent > seen) seen = discovery.counters().broadcastsSent, broadcasts.push_back(LanWorld::Now(d) - start);
        return lan.world.log(0).Contains(LogLevel::Info, kTimeoutText);
    }, 400));
    const float decided = LanWorld::Now(d) - start;
    ASSERT_EQ(broadcasts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(broadcasts[i], 2.0f * static_cast<float>(i), kFrames) << i;
    EXPECT_NEAR(decided, 8.0f, kFrames);
    EXPECT_TRUE(discovery.IsServer());  // answering from the decision on, hosting a second later
    EXPECT_FALSE(LanWorld::Hosting(d));

    ASSERT_TRUE(lan.world.StepUntil([&] { return LanWorld::Hosting(d); }, 60));
    EXPECT_NEAR(LanWorld::Now(d) - start, 9.0f, kFrames);
    ASSERT_TRUE(lan.world.StepUntil([&] { return GameTestWorld::Admitted(d); }));
    ASSERT_TRUE(discovery.entry());
    EXPECT_EQ(discovery.entry()->path, "hosted");
    EXPECT_EQ(discovery.entry()->port, lan.world.port());
    EXPECT_TRUE(lan.world.log(0).Contains(LogLevel::Info, "LAN discovery: answering broadcasts for the TDM match on port " +
                                                             std::to_string(lan.world.port())));
}

TEST(LanPlayTest, TwoSearchersFindTheHostAndJoinItAsClients) {
    LanWorld lan(2);
    Engine::Device& host = lan.world.host();
    ASSERT_TRUE(lan.HostAfterSearch(host));

    for (int i = 0; i < 2; ++i) LanWorld::PlayLan(lan.world.client(i));
    const float start = LanWorld::Now(lan.world.client(0));
    ASSERT_TRUE(lan.world.StepUntil([&] {
        return GameTestWorld::Admitted(lan.world.client(0)) && GameTestWorld::Admitted(lan.world.client(1));
    }));
    EXPECT_LT(LanWorld::Now(lan.world.client(0)) - start, 1.0f);  // the first broadcast is answered at once
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const NetworkDiscovery& searcher = LanWorld::Discovery(lan.world.client(i));
        ASSERT_TRUE(searcher.entry());
        EXPECT_EQ(searcher.entry()->path, "discovered");
        EXPECT_EQ(searcher.entry()->host, "127.0.0.1");
        EXPECT_EQ(searcher.entry()->port, lan.world.port());
        EXPECT_EQ(searcher.counters().broadcastsSent, 1u);
        EXPECT_FALSE(GameTestWorld::Net(lan.world.client(i)).IsServer());
    }
    EXPECT_EQ(LanWorld::Discovery(host).counters().answersSent, 2u);
    EXPECT_EQ(GameTestWorld::Sizes(host), (std::vector<int>{2, 1}));
    // the searchers' routines end at their next step; nobody hosts a second match
    lan.world.Step(300);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(GameTestWorld::Net(lan.world.client(i)).IsServer());
    EXPECT_FALSE(lan.world.log(1).Contains(LogLevel::Info, kTimeoutText));
}

TEST(LanPlayTest, ATdmSearcherIgnoresACtfHostAndHostsItsOwnMatch) {
    // the second device answers on another loopback address, as a second machine would
    LanWorld lan(1, {"127.0.0.1", "127.0.0.2"});
    Engine::Device& ctf = lan.world.host();
    Engine::Device& tdm = lan.world.client(0);
    LanWorld::SetMode(ctf, GameMode::CTF);
    LanWorld::SetMode(tdm, GameMode::TDM);
    ASSERT_TRUE(lan.HostAfterSearch(ctf));
    const std::string scene = ctf.scenes.activeScene().name();
    EXPECT_TRUE(scene.rfind("CTF", 0) == 0 || scene == "Game") << scene;

    LanWorld::PlayLan(tdm);
    ASSERT_TRUE(lan.world.StepUntil([&] { return lan.world.log(1).Contains(LogLevel::Info, kTimeoutText); }, 400));
    ASSERT_TRUE(lan.world.StepUntil([&] { return GameTestWorld::Admitted(tdm); }, 400));
    EXPECT_TRUE(GameTestWorld::Net(tdm).IsServer());
    EXPECT_TRUE(lan.world.log(1).Contains(LogLevel::Info, std::string("Notice: ") + kNoLanMatchNotice))
        << "the player is told why it hosts";
    const NetworkDiscovery& searcher = LanWorld::Discovery(tdm);
    EXPECT_EQ(searcher.counters().broadcastsSent, 4u);
    EXPECT_EQ(searcher.entry()->path, "hosted");
    EXPECT_EQ(LanWorld::Discovery(ctf).counters().answersSent, 4u);  // answered every time, never taken up
    EXPECT_EQ(lan.world.log(1).Count(LogLevel::Info, "LAN discovery: 127.0.0.1:" + std::to_string(lan.world.port()) +
                                                         " hosts a CTF match; not ours"),
              4u);
    EXPECT_EQ(GameTestWorld::Sizes(ctf), (std::vector<int>{1, 0}));
}

}  // namespace

namespace {

// The host goes away: its client takes the match over, and a late searcher finds the new host.
TEST(LanPlayTest, AClientThatTakesOverALostHostsMatchAnswersLateSearchers) {
    LanWorld lan(2);
    Engine::Device& host = lan.world.host();
    Engine::Device& heir = lan.world.client(0);
    Engine::Device& late = lan.world.client(1);
    ASSERT_TRUE(lan.HostAfterSearch(host));
    LanWorld::PlayLan(heir);
    ASSERT_TRUE(lan.world.StepUntil([&] { return GameTestWorld::Admitted(heir); }));
    GameTestWorld::On(host, [&] {
        LanWorld::Discovery(host).StopDiscovery();
        GameTestWorld::Net(host).Shutdown();
    });
    ASSERT_TRUE(lan.world.StepUntil([&] { return LanWorld::Hosting(heir) && GameTestWorld::Admitted(heir); }, 600))
        << "the client hosts the match itself";
    lan.world.Freeze(host);
    EXPECT_TRUE(LanWorld::Discovery(heir).IsServer()) << "and answers searches";

    LanWorld::PlayLan(late);
    ASSERT_TRUE(lan.world.StepUntil([&] { return GameTestWorld::Admitted(late); }, 400));
    const NetworkDiscovery& searcher = LanWorld::Discovery(late);
    ASSERT_TRUE(searcher.entry());
    EXPECT_EQ(searcher.entry()->path, "discovered") << "found, not hosting a match of its own";
    const auto heirPort = GameTestWorld::On(heir, [] { return NetworkManagerCustom::GetInstance()->HostingPort(); });
    ASSERT_TRUE(heirPort);
    EXPECT_EQ(searcher.entry()->port, *heirPort);
    EXPECT_FALSE(GameTestWorld::Net(late).IsServer());
    EXPECT_EQ(LanWorld::Discovery(heir).counters().answersSent, 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(lan.world.log(i).ContainsPrefix(LogLevel::Warning, "Can not SetMatchData")) << "a LAN host is not listed";
}

}  // namespace
