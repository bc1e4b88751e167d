// What the player is told when the game changes its match by itself, on real devices over
// loopback: a host that leaves, a host that is lost, a join that fails, a port another program
// holds.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/net/RelayTransport.h"
#include "game/core/MatchNotices.h"
#include "game/core/SessionFlags.h"
#include "tests/FreeLoopbackPort.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

const MatchNotice* Latest(Engine::Device& d) { return MatchNotices::Of(d).latest(); }

TEST(MatchNotices, AClientIsToldAtOnceWhetherItsHostLeftOrWasLostAndThenHosts) {
    struct Case {
        const char* name;
        bool discard;  ///< the host's session ends without its queued messages: no goodbye
        const char* notice;
    };
    for (const Case& c : {Case{"the host leaves", false, NoticeTexts::hostLeft},
                          Case{"the host's line goes dead", true, NoticeTexts::hostLost}}) {
        SCOPED_TRACE(c.name);
        GameTestWorld world(1);
        world.HostOffline();
        world.Join(0);
        Engine::Device& client = world.client(0);
        GameTestWorld::On(world.host(), [&] { GameTestWorld::Net(world.host()).Shutdown(c.discard); });
        const float quitAt = client.time.time;
        ASSERT_TRUE(world.StepUntil([&] { return Latest(client) != nullptr; }, 30)) << "within a second";
        EXPECT_EQ(Latest(client)->text, c.notice);
        EXPECT_LT(Latest(client)->postedAt - quitAt, 0.25f) << "the client learns at once";
        EXPECT_TRUE(world.log(1).Contains(LogLevel::Info, std::string("Notice: ") + c.notice));
        ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(client); }, 300)) << "in a match of its own";
        EXPECT_EQ(MatchNotices::Of(client).posted().size(), 1u) << "one notice for one change";
        EXPECT_EQ(Latest(world.host()), nullptr) << "the host that left is told nothing";
    }
}

TEST(MatchNotices, ARelayThatCannotReachTheHostIsAJoinThatFailed) {
    GameTestWorld world(0);
    Engine::Device& d = world.host();
    GameTestWorld::On(d, [&] {
        auto* relay = dynamic_cast<Engine::RelayTransport*>(GameTestWorld::Net(d).transport());
        relay->SetConnection("127.0.0.1", 9);  // nothing answers there
        Flags().startingClient = true;
        ASSERT_TRUE(GameTestWorld::Net(d).StartClient());
    });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(d); }));
    ASSERT_NE(Latest(d), nullptr);
    EXPECT_EQ(Latest(d)->text, NoticeTexts::joinFailed);
    EXPECT_EQ(world.log(0).Count(LogLevel::Info, std::string("Notice: ") + NoticeTexts::joinFailed), 1u)
        << "the relay's error and the ended connection tell it once";
}

TEST(MatchNotices, AnOfflineMatchStartsOnAnotherPortWhenItsOwnIsTaken) {
    const uint16_t held = Ruckmoor::Testing::FreeLoopbackUdpPort();
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(held);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    GameTestWorld world(1, 7, [&](Engine::Device& d, int i) {
        if (i == 0) d.settings.Set("net.port", held);
    });
    world.HostOffline();
    EXPECT_TRUE(GameTestWorld::Admitted(world.host()));
    EXPECT_NE(world.port(), held);
    EXPECT_TRUE(world.log(0).Contains(LogLevel::Warning, "CreateMatch: port " + std::to_string(held) +
                                                             " is taken; hosting on a free port instead"));
    ASSERT_NE(Latest(world.host()), nullptr);
    EXPECT_EQ(Latest(world.host())->text, NoticeTexts::portTaken);
    world.Join(0);  // others still reach it on the port it has
    EXPECT_TRUE(GameTestWorld::Admitted(world.client(0)));
    close(holder);
}

TEST(MatchNotices, TheSameNoticeTwiceInAMomentIsToldOnceAndTheListIsBounded) {
    Engine::Device d(Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    auto log = d.log.Capture();
    MatchNotices& notices = MatchNotices::Of(d);
    notices.Post(d, "A");
    notices.Post(d, "A");
    EXPECT_EQ(notices.posted().size(), 1u);
    d.time.time += MatchNotices::kRepeatAfter + 0.1f;
    notices.Post(d, "A");
    EXPECT_EQ(notices.posted().size(), 2u) << "told again later";
    for (size_t i = 0; i < 2 * MatchNotices::kKept; ++i) notices.Post(d, "N" + std::to_string(i));
    EXPECT_EQ(notices.posted().size(), MatchNotices::kKept);
    EXPECT_EQ(notices.latest()->text, "N" + std::to_string(2 * MatchNotices::kKept - 1));
    EXPECT_EQ(log->Count(LogLevel::Info, "Notice: A"), 2u);
}

}  // namespace
