// Online play of real game devices in one process: the reference matchmaking server on a thread,
// a host that announces its match, clients that find and join it, and the player count the host
// publishes as players come and go.
#include <gtest/gtest.h>

#include <thread>

#include "game/core/SessionFlags.h"
#include "matchmaking/Matchmaker.h"
#include "services/MatchmakerServer.h"
#include "tests/game/GameTestWorld.h"
#include "tests/services/LineClient.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;

namespace {

struct RunningMatchmaker {
    ~RunningMatchmaker() {
        server.Stop();
        thread.join();
    }
    Services::MatchmakerServer server{"127.0.0.1", 0};
    std::thread thread{[this] { server.Run(); }};
};

struct OnlineWorld {
    explicit OnlineWorld(int clients)
        : world(clients, 11, [this](Engine::Device& d, int) {
              d.settings.Set("matchmakerURL", "127.0.0.1");
              d.settings.Set("matchmakerPort", matchmaker.server.port());
          }) {
        for (int i = 0; i <= clients; ++i)
            GameTestWorld::On(world.device(i), [] {
                // the test's frames run far faster than the server thread may be scheduled
                Matchmaking()->timeout = 600;
            });
    }
    static Pairwell::Matchmaker* Matchmaking() { return NetworkManagerCustom::GetInstance()->MatchmakingClient(); }
    bool AllReady(int devices) {
        return world.StepUntil([&] {
            for (int i = 0; i < devices; ++i)
                if (!GameTestWorld::On(world.device(i), [] { return NetworkManagerCustom::GetInstance()->OnlineStartSettled() &&
                                                                   Matchmaking()->IsReady(); }))
                    return false;
            return true;
        }, 3000);
    }
    void PlayOnline(Engine::Device& d) {
        GameTestWorld::On(d, [] { NetworkManagerCustom::StartMatch(NetworkMode::Online); });
    }
    int64_t HostedMatchId() {
        return GameTestWorld::On(world.host(), [] {
            const auto& m = Matchmaking()->currentMatch;
            return m ? m->id : -1;
        });
    }
    /// The match's data as the matchmaking server keeps it.
    std::string ServerData(int64_t id) {
        Services::LineClient line(matchmaker.server.port());
        return line.Ask("0|q|" + std::to_string(id) + ",1").value_or("");
    }
    bool PublishedCountBecomes(int count) {
        const std::string entry = "|1,PlayerCount," + std::to_string(count);
        return world.StepUntil([&] {
            const std::string data = ServerData(HostedMatchId());
            const size_t at = data.find(entry);
            return at != std::string::npos && (at + entry.size() == data.size() || data[at + entry.size()] == '|');
        }, 3000);
    }
    NetworkManagerCustom& SessionOf(Engine::Device& d) {
        return *GameTestWorld::On(d, [] { return NetworkManagerCustom::GetInstance(); });
    }

    RunningMatchmaker matchmaker;
    GameTestWorld world;
};

TEST(OnlineSession, ClientsFindAndJoinTheListedMatchAndTheHostCountsThem) {
    OnlineWorld online(2);
    GameTestWorld& world = online.world;
    ASSERT_TRUE(online.AllReady(3));
    online.PlayOnline(world.host());  // nothing is listed yet: it hosts and announces
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(world.host()) && online.HostedMatchId() > 0; }, 3000));
    EXPECT_TRUE(world.log(0).Contains(Engine::LogLevel::Info, "Match created"));
    const std::string listed = online.ServerData(online.HostedMatchId());
    EXPECT_NE(listed.find("0,name,\"Tobrin's Match 127.0.0.1:" + std::to_string(world.port()) + ":"), std::string::npos) << listed;
    EXPECT_TRUE(online.PublishedCountBecomes(1));

    for (int i = 0; i < 2; ++i) {
        online.PlayOnline(world.client(i));
        ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(world.client(i)); }, 3000)) << "client " << i;
        const nlohmann::json report = online.SessionOf(world.client(i)).OnlineReport();
        EXPECT_EQ(report["path"], "joined");
        EXPECT_EQ(report["host"], "127.0.0.1");
        EXPECT_EQ(report["port"], world.port());
        EXPECT_EQ(report["matchId"], std::to_string(online.HostedMatchId()));
    }
    EXPECT_TRUE(online.PublishedCountBecomes(3));
    EXPECT_EQ(online.SessionOf(world.host()).OnlineReport()["path"], "hosted");
    GameTestWorld::On(world.host(), [] { EXPECT_TRUE(Flags().hideBots); });

    // the leaver is no longer counted by the network layer: the count is the clients still there
    GameTestWorld::On(world.client(0), [&] { GameTestWorld::Net(world.client(0)).Shutdown(); });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(world.host()).ConnectedClientIds().size() == 2; }));
    EXPECT_TRUE(online.PublishedCountBecomes(2));
}

TEST(OnlineSession, ARefusedEleventhClientLeavesThePublishedCountAtTen) {
    OnlineWorld online(10);
    GameTestWorld& world = online.world;
    ASSERT_TRUE(online.AllReady(1));
    online.PlayOnline(world.host());
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Admitted(world.host()) && online.HostedMatchId() > 0; }, 3000));
    for (int i = 0; i < 9; ++i) world.Join(i);
    ASSERT_TRUE(online.PublishedCountBecomes(10));
    world.Join(9, false);
    world.Step(60);
    EXPECT_EQ(GameTestWorld::Net(world.host()).ConnectedClientIds().size(), 10u);
    EXPECT_TRUE(online.PublishedCountBecomes(10));
    world.Step(60);  // and it stays there
    EXPECT_TRUE(online.PublishedCountBecomes(10));
}

}  // namespace
