// The client against the reference server over loopback: the whole life of a match.
#include <gtest/gtest.h>

#include <thread>

#include "MatchmakerHarness.h"
#include "services/MatchmakerServer.h"

using namespace Pairwell;

namespace {

// Port 0 lets the system pick a free port, which tests read back through server.port(). server is
// declared before thread because members are built in that order and the thread enters
// server.Run() as soon as it exists.
struct RunningServer {
    RunningServer() : server("127.0.0.1", 0), thread([this] { server.Run(); }) {}
    // Stop makes Run return so that join can finish. Both must happen before the members are
    // destroyed, since destroying a std::thread that is still joinable terminates the process.
    ~RunningServer() {
        server.Stop();
        thread.join();
    }
    Services::MatchmakerServer server;
    std::thread thread;
};

// Collects what one matchmaker callback reported. The callbacks capture this, so an Outcome has to
// stay in place, neither moved nor destroyed, until its request has ended. calls starts at 0 and
// grows with each invocation, so waiting for calls == 1 detects the answer, while a repeated call
// would overwrite the other fields.
struct Outcome {
    int calls = 0;
    bool success = false;
    MatchPtr match;
    std::optional<std::vector<MatchPtr>> list;
    Matchmaker::MatchCallback ForMatch() {
        return [this](bool ok, MatchPtr m) { ++calls, success = ok, match = std::move(m); };
    }
    Matchmaker::SuccessCallback ForSuccess() {
        return [this](bool ok) { ++calls, success = ok; };
    }
    Matchmaker::ListCallback ForList() {
        return [this](bool ok, std::optional<std::vector<MatchPtr>> l) { ++calls, success = ok, list = std::move(l); };
    }
};

// Walks one match through its life with two clients, host and guest. Each step relies on the state
// the one before left on the server, so the steps can't be reordered. A step issues the command
// inside Do, then pumps only the client that asked; the other client's device stands still
// meanwhile.
TEST(MatchmakerFlow, CreateListJoinSetLeaveDestroy) {
    RunningServer running;
    MatchmakerHarness host(running.server.port()), guest(running.server.port());
    ASSERT_TRUE(host.Connect());
    ASSERT_TRUE(guest.Connect());

    Outcome created;
    auto table = std::make_shared<MatchDataTable>();
    // The quotes, the bar and the spaces check that text values survive the trip to the server and
    // back when the guest reads the name below.
    table->Set("name", std::make_shared<MatchData>("Room \"1\" | east"));
    table->Set("port", std::make_shared<MatchData>(int32_t{7777}));
    host.Do([&] { host.matchmaker->CreateMatch(10, table, created.ForMatch()); });
    ASSERT_TRUE(host.Pump([&] { return created.calls == 1; }));
    ASSERT_TRUE(created.success);
    EXPECT_GT(created.match->id, 0);
    EXPECT_GT(created.match->clientID, 0);
    EXPECT_EQ(created.match->matchData, table);  // the caller's table, not a copy
    EXPECT_TRUE(table->Contains("applicationID"));  // 127.0.0.1 is one of the hosted hosts here

    Outcome listed;
    guest.Do([&] { guest.matchmaker->GetMatchList(listed.ForList()); });
    ASSERT_TRUE(guest.Pump([&] { return listed.calls == 1; }));
    ASSERT_TRUE(listed.success);
    // Exactly one entry is required before front() is taken; the server was started for this test
    // alone, so the host's match is the only one it can list.
    ASSERT_EQ(listed.list->size(), 1u);
    const MatchPtr found = listed.list->front();
    EXPECT_EQ(found->id, created.match->id);
    EXPECT_EQ(found->matchData->Get("name")->stringValue(), "Room \"1\" | east");
    EXPECT_EQ(found->matchData->Get("port")->intValue(), 7777);

    Outcome joined;
    guest.Do([&] { guest.matchmaker->JoinMatch(found, joined.ForMatch()); });
    EXPECT_EQ(guest.matchmaker->currentMatch, found);  // current before any answer
    ASSERT_TRUE(guest.Pump([&] { return joined.calls == 1; }));
    ASSERT_TRUE(joined.success);
    // found is the object handed to JoinMatch, so the client number it carries now was filled in
    // by the join. The host got its number first, and the guest's must be larger.
    EXPECT_GT(found->clientID, created.match->clientID);
    EXPECT_EQ(found->matchData->Get("name")->stringValue(), "Room \"1\" | east");

    Outcome set;
    // Sends a single key. The later fetch by the guest must show this key beside the port set at
    // creation, 2 and 7777.
    host.Do([&] { host.matchmaker->SetMatchData("PlayerCount", std::make_shared<MatchData>(int32_t{2}), set.ForMatch()); });
    ASSERT_TRUE(host.Pump([&] { return set.calls == 1; }));
    EXPECT_TRUE(set.success);
    Outcome fetched;
    guest.Do([&] { guest.matchmaker->GetMatch(fetched.ForMatch(), found->id); });
    ASSERT_TRUE(guest.Pump([&] { return fetched.calls == 1; }));
    ASSERT_TRUE(fetched.success);
    EXPECT_EQ(fetched.match->matchData->Get("PlayerCount")->intValue(), 2);
    EXPECT_EQ(fetched.match->matchData->Get("port")->intValue(), 7777);  // merged, not replaced

    Outcome left;
    guest.Do([&] { guest.matchmaker->LeaveMatch(left.ForSuccess()); });
    ASSERT_TRUE(guest.Pump([&] { return left.calls == 1; }));
    EXPECT_TRUE(left.success);
    // Leaving succeeds yet keeps the pointer, so currentMatch alone does not tell whether the
    // client is still in the match.
    EXPECT_EQ(guest.matchmaker->currentMatch, found);  // not cleared

    Outcome destroyed;
    host.Do([&] { host.matchmaker->DestroyMatch(destroyed.ForSuccess()); });
    ASSERT_TRUE(host.Pump([&] { return destroyed.calls == 1; }));
    EXPECT_TRUE(destroyed.success);

    Outcome gone;
    // Asking for a destroyed match still ends in one callback, this time with false and a null
    // match.
    guest.Do([&] { guest.matchmaker->GetMatch(gone.ForMatch(), found->id); });
    ASSERT_TRUE(guest.Pump([&] { return gone.calls == 1; }));
    EXPECT_FALSE(gone.success);
    EXPECT_EQ(gone.match, nullptr);
    Outcome empty;
    guest.Do([&] { guest.matchmaker->GetMatchList(empty.ForList()); });
    ASSERT_TRUE(guest.Pump([&] { return empty.calls == 1; }));
    // No matches is a successful answer with an empty list, which differs from a list that is
    // absent; the next check therefore tests the optional before its size.
    EXPECT_TRUE(empty.success);
    EXPECT_TRUE(empty.list && empty.list->empty());
    EXPECT_TRUE(host.log->Texts(Engine::LogLevel::Error).empty());
    EXPECT_TRUE(guest.log->Texts(Engine::LogLevel::Warning).empty());
}

// Runs each command that needs a current or valid match without having one. No frame is pumped
// between the call and the checks, so calls == 1 shows that the refusal reaches the callback
// before the command returns.
TEST(MatchmakerFlow, PreconditionsWarnAndSendNothing) {
    RunningServer running;
    MatchmakerHarness client(running.server.port());
    ASSERT_TRUE(client.Connect());
    struct Case { const char* name; std::function<void(Outcome&)> run; const char* warning; };
    Matchmaker& m = *client.matchmaker;
    const Case cases[] = {
        {"set by key", [&](Outcome& o) { m.SetMatchData("PlayerCount", std::make_shared<MatchData>(1), o.ForMatch()); },
         "Can not SetMatchData until after a match has been created: PlayerCount"},
        {"set a table", [&](Outcome& o) { m.SetMatchData(std::make_shared<MatchDataTable>(), o.ForMatch()); },
         "Can not SetMatchData until after a match has been created"},
        {"update", [&](Outcome& o) { m.UpdateMatchData(o.ForMatch()); }, "Can not UpdateMatchData until after a match has been created"},
        {"update with a table", [&](Outcome& o) { m.UpdateMatchData(std::make_shared<MatchDataTable>(), o.ForMatch()); },
         "Can not UpdateMatchData until after a match has been created"},
        {"destroy", [&](Outcome& o) { m.DestroyMatch(o.ForSuccess()); }, "Can not DestroyMatch because there is no current match."},
        {"leave", [&](Outcome& o) { m.LeaveMatch(o.ForSuccess()); }, "Can not LeaveMatch because there is no current match."},
        {"join without id", [&](Outcome& o) { m.JoinMatch(std::make_shared<Match>(), o.ForMatch()); },
         "Can not JoinMatch because the match is invalid (null or id == -1)"},
        {"join nothing", [&](Outcome& o) { m.JoinMatch(nullptr, o.ForMatch()); },
         "Can not JoinMatch because the match is invalid (null or id == -1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case lets the warning be compared with a list of exactly one text; a
        // leftover or an additional warning would fail the case.
        client.log->Clear();
        Outcome outcome;
        client.Do([&] { c.run(outcome); });
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(client.log->Texts(Engine::LogLevel::Warning), std::vector<std::string>{c.warning});
        // No open transaction means that nothing was left waiting for a server answer.
        EXPECT_EQ(m.openTransactionCount(), 0u);
        EXPECT_EQ(m.currentMatch, nullptr);
    }
    // the "PlayerCount" right after CreateMatch finds no current match yet
    Outcome created, early;
    // Both commands run in one Do with no frame between them, so the server's answer to
    // CreateMatch cannot have been handled when SetMatchData is called.
    client.Do([&] {
        m.CreateMatch(4, nullptr, created.ForMatch());
        m.SetMatchData("PlayerCount", std::make_shared<MatchData>(1), early.ForMatch());
    });
    EXPECT_EQ(early.calls, 1);
    EXPECT_FALSE(early.success);
    // The refused SetMatchData must not disturb the creation still under way, which completes once
    // frames run.
    ASSERT_TRUE(client.Pump([&] { return created.calls == 1; }));
    EXPECT_TRUE(created.success);
}

}  // namespace
