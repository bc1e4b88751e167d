// Framing, transactions, time-outs, reconnection and keep-alive against a hand-scripted peer.
#include <gtest/gtest.h>

#include "MatchmakerHarness.h"
#include "ScriptedServer.h"

using namespace Pairwell;

namespace {

struct Connection : ::testing::Test {
    ScriptedServer server;
    MatchmakerHarness client{server.port()};
    Matchmaker& m = *client.matchmaker;

    void SetUp() override {
        ASSERT_TRUE(client.Connect());
        ASSERT_TRUE(server.Accept());
    }
    /// Sends GET_MATCH for `id` and returns the request line the server saw.
    std::string AskForMatch(int id, Matchmaker::MatchCallback callback) {
        client.Do([&] { m.GetMatch(std::move(callback), id); });
        std::optional<std::string> line;
        client.Pump([&] { return (line = ReadIfThere()).has_value(); });
        return line.value_or("<nothing>");
    }
    std::optional<std::string> ReadIfThere() {
        pending += server.Drain();
        for (;;) {
            const size_t at = pending.find('\n');
            if (at == std::string::npos) return std::nullopt;
            std::string line = pending.substr(0, at);
            pending.erase(0, at + 1);
            if (!line.empty()) return line;  // keep-alives are no requests
        }
    }
    static std::string IdOf(const std::string& request) {
        const size_t first = request.find('|');
        return request.substr(first + 1, request.find('|', first + 1) - first - 1);
    }
    std::string pending;
};

TEST_F(Connection, RequestLineCarriesARandomId) {
    int calls = 0;
    const std::string withId = AskForMatch(42, [&](bool, MatchPtr) { ++calls; });
    const std::string id = IdOf(withId);
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
    EXPECT_EQ(withId, "0|" + id + "|42,1");
    EXPECT_NE(IdOf(AskForMatch(1, [](bool, MatchPtr) {})), id);
}

TEST_F(Connection, SplitResponseAndTwoResponsesInOneRead) {
    std::vector<std::string> order;
    MatchPtr first, second;
    const std::string a = IdOf(AskForMatch(42, [&](bool ok, MatchPtr match) { order.push_back(ok ? "a1" : "a0"); first = match; }));
    const std::string b = IdOf(AskForMatch(43, [&](bool ok, MatchPtr match) { order.push_back(ok ? "b1" : "b0"); second = match; }));
    ASSERT_TRUE(server.Send(a + "|42,1|1,po"));
    client.Pump([&] { return false; }, 200);  // the half line is read and kept
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(server.Send("rt,7777\n" + b + "|43,0\n"));
    ASSERT_TRUE(client.Pump([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(first->id, 42);
    EXPECT_EQ(first->matchData->Get("port")->intValue(), 7777);
    EXPECT_EQ(second->id, 43);
    EXPECT_TRUE(second->matchData->empty());
}

TEST_F(Connection, SilentServerTimesOutThenALateAnswerHasNoTransaction) {
    int calls = 0;
    bool success = true;
    const std::string request = AskForMatch(42, [&](bool ok, MatchPtr) { ++calls, success = ok; });
    client.Advance(4.8f);
    EXPECT_EQ(calls, 0);
    client.Advance(0.4f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_TRUE(client.log->Contains(Engine::LogLevel::Error, "Transaction: Timed out waiting for response from matchmaking server."));
    EXPECT_EQ(m.openTransactionCount(), 0u);

    const std::string late = IdOf(request) + "|42,0";
    ASSERT_TRUE(server.Send(late + "\n"));
    ASSERT_TRUE(client.Pump([&] { return client.log->ContainsPrefix(Engine::LogLevel::Warning, "Pairwell: Received"); }));
    EXPECT_TRUE(client.log->Contains(Engine::LogLevel::Warning,
                                     "Pairwell: Received a response for which there is no open transaction: " + late));
    EXPECT_EQ(calls, 1);
}

TEST_F(Connection, ADeviceRunningFasterThanRealTimeStillWaitsFiveRealSeconds) {
    client.device.time.timeScale = 10;  // a headless host at ten times real time
    int calls = 0;
    AskForMatch(42, [&](bool, MatchPtr) { ++calls; });
    client.Advance(4.8f);  // 48 s of game time
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m.openTransactionCount(), 1u);
    client.Advance(0.4f);
    EXPECT_EQ(calls, 1);
}

// Runs `action` in its Update of the first frame at or after game time `at`. Created after the
// matchmaker, it updates after it: what it sends misses that frame's own reading pass.
struct ActAt : Engine::Component {
    float at = 0;
    std::function<void()> action;
    void Update() override {
        if (action && device().time.time >= at - 1e-3f) std::exchange(action, nullptr)();
    }
};

TEST_F(Connection, AnAnswerInTheTimeOutFrameIsReadByTheExtraPass) {
    int calls = 0;
    bool success = false;
    const std::string request = AskForMatch(42, [&](bool ok, MatchPtr) { ++calls, success = ok; });
    client.Pump([&] { return false; }, 50);  // the write's completion is seen, no time passes
    const float written = client.device.time.time;
    client.Do([&] {
        auto& late = client.device.CreateObject("late").AddComponent<ActAt>();
        late.at = written + m.timeout;
        late.action = [&] { server.Send(IdOf(request) + "|42,0\n"); };
    });
    for (int i = 0; i < 5; ++i) client.device.RunFrame(1.0f);
    EXPECT_EQ(calls, 0);  // the time-out's pass has begun its read, which ends in a later frame
    client.Pump([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(success);
    EXPECT_FALSE(client.log->ContainsPrefix(Engine::LogLevel::Error, "Transaction: "));
}

TEST_F(Connection, AWriteAfterThePeerClosedFailsAndTellsTheLostConnection) {
    int told = 0;
    m.onLostConnectionToMatchmakingServer = [&](const std::exception&) { ++told; };
    server.ClosePeer();
    ASSERT_TRUE(client.Pump([&] { return !m.IsReady(); }));
    int calls = 0;
    bool success = true;
    client.Do([&] { m.DestroyMatch(); });  // a precondition failure is no lost connection
    client.Do([&] { m.GetMatch([&](bool ok, MatchPtr) { ++calls, success = ok; }, 1); });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(m.openTransactionCount(), 0u);
    client.Advance(11);  // and no keep-alive is attempted on it
    EXPECT_EQ(told, 1);
}

TEST_F(Connection, LinesWithoutAnIdAreReportedAndReadingGoesOn) {
    bool done = false;
    const std::string id = IdOf(AskForMatch(42, [&](bool, MatchPtr) { done = true; }));
    ASSERT_TRUE(server.Send("\ngarbage\n" + id + "|42,0\n"));
    ASSERT_TRUE(client.Pump([&] { return done; }));
    EXPECT_EQ(client.log->Texts(Engine::LogLevel::Warning),
              std::vector<std::string>{"Pairwell: Received a response for which there is no open transaction: garbage"});
}

TEST_F(Connection, AServerThatFloodsStrayLinesCannotFloodTheLog) {
    bool done = false;
    const std::string id = IdOf(AskForMatch(42, [&](bool, MatchPtr) { done = true; }));
    std::string flood;
    for (int i = 0; i < 500; ++i) flood += "stray" + std::to_string(i) + "\n";
    ASSERT_TRUE(server.Send(flood + id + "|42,0\n"));
    ASSERT_TRUE(client.Pump([&] { return done; }));
    const size_t warned = client.log->Texts(Engine::LogLevel::Warning).size();
    EXPECT_GE(warned, 1u);
    EXPECT_LE(warned, 10u) << "the server decides how many come, the log keeps a few";
}

TEST_F(Connection, ReconnectFailsOpenTransactionsOnceAndKeepsTheConnection) {
    int calls = 0;
    bool success = true;
    std::optional<std::string> response;
    client.Do([&] {
        m.SetMatchData("x", std::make_shared<MatchData>(1));  // warns, no current match
        m.GetMatch([&](bool ok, MatchPtr) { ++calls, success = ok; }, 5);
    });
    client.Pump([&] { return m.openTransactionCount() == 1 && ReadIfThere().has_value(); });
    client.Do([&] { m.StartRoutine(m.ConnectToMatchmaker()); });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(m.openTransactionCount(), 0u);
    ASSERT_TRUE(client.Pump([&] { return m.IsReady(); }));
    client.Advance(6);  // the stopped time-out never calls again
    EXPECT_EQ(calls, 1);
    // the same connection still carries requests
    bool again = false;
    const std::string id = IdOf(AskForMatch(6, [&](bool ok, MatchPtr) { again = ok; }));
    ASSERT_TRUE(server.Send(id + "|6,0\n"));
    ASSERT_TRUE(client.Pump([&] { return again; }));
}

TEST_F(Connection, LostConnectionTextReachesTheResponseReaders) {
    bool joined = true;
    int joins = 0;
    client.Do([&] { m.JoinMatch(std::make_shared<Match>(9), [&](bool ok, MatchPtr) { ++joins, joined = ok; }); });
    client.Pump([&] { return ReadIfThere().has_value(); });
    client.Do([&] { m.StartRoutine(m.ConnectToMatchmaker()); });
    EXPECT_EQ(joins, 1);
    EXPECT_FALSE(joined);
    EXPECT_TRUE(client.log->ContainsPrefix(Engine::LogLevel::Error, "Pairwell: Error parsing JoinMatch response from matchmaking server."));
}

TEST_F(Connection, KeepAliveEveryFiveSecondsOfRealTime) {
    // connected at real time 0; the first keep-alive goes once more than 5 s have passed
    std::vector<float> sentAt;
    for (int frame = 0; frame < 120; ++frame) {
        client.device.RunFrame(0.1f);
        client.Pump([&] { return false; }, 20);  // lets a begun write complete without time passing
        for (char c : server.Drain())
            if (c == '\n') sentAt.push_back(client.device.time.realtimeSinceStartup);
    }
    ASSERT_EQ(sentAt.size(), 2u);
    EXPECT_NEAR(sentAt[0], 5.1f, 1e-3f);
    EXPECT_GT(sentAt[1] - sentAt[0], 5.0f);
    EXPECT_LE(sentAt[1] - sentAt[0], 5.1f + 1e-3f);
}

TEST(MatchmakerConnect, RefusedConnectionWarnsFiveTimesThenFails) {
    uint16_t port = 0;
    {
        ScriptedServer closed;  // the port had a listener a moment ago and has none now
        port = closed.port();
    }
    MatchmakerHarness client(port);
    const std::string final = "Pairwell: Final failed to connect to the matchmaking server. Is it running?";
    for (int i = 0; i < 400 && !client.log->Contains(Engine::LogLevel::Error, final); ++i) {
        client.device.RunFrame(0.05f);
        if (i == 1)  // a second run while one is in progress ends at once
            client.Do([&] { client.matchmaker->StartRoutine(client.matchmaker->ConnectToMatchmaker()); });
        client.Pump([&] { return false; }, 20);
    }
    const auto warnings = client.log->Texts(Engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 5u);
    for (const auto& w : warnings)
        EXPECT_EQ(w.rfind("Pairwell: Failed attempting to connect to the matchmaking server. Is it running?\n", 0), 0u) << w;
    EXPECT_EQ(client.log->Texts(Engine::LogLevel::Error), std::vector<std::string>{final});
    EXPECT_FALSE(client.matchmaker->IsReady());
    // commands while a closed connection object exists: the write fails, the callback says so
    bool lost = false, told = false;
    client.matchmaker->onLostConnectionToMatchmakingServer = [&](const std::exception&) { told = true; };
    client.Do([&] { client.matchmaker->GetMatch([&](bool ok, MatchPtr) { lost = !ok; }, 1); });
    EXPECT_TRUE(lost);
    EXPECT_FALSE(told);  // it never had a stream: nothing was lost
}

TEST(MatchmakerConnect, RetryWaitsCountRealTimeAndTheFirstFailureIsAnOutcome) {
    uint16_t port = 0;
    {
        ScriptedServer closed;
        port = closed.port();
    }
    MatchmakerHarness client(port);  // 0.2 s between attempts
    client.device.time.timeScale = 10;
    EXPECT_FALSE(client.matchmaker->HasConnectOutcome());
    const std::string final = "Pairwell: Final failed to connect to the matchmaking server. Is it running?";
    // the lookup and the refusal arrive during zero-length frames: no real time passes while the
    // sockets answer, however long a busy machine takes
    client.device.RunFrame(0.01f);
    ASSERT_TRUE(client.Pump([&] { return client.matchmaker->HasConnectOutcome(); }));
    const float firstFailureAt = client.device.time.realtimeSinceStartup;
    for (int i = 0; i < 400 && !client.log->Contains(Engine::LogLevel::Error, final); ++i) {
        client.device.RunFrame(0.01f);
        client.Pump([&] { return false; }, 20);
    }
    ASSERT_TRUE(client.log->Contains(Engine::LogLevel::Error, final));
    EXPECT_LT(firstFailureAt, 0.1f);  // the refusal itself, not the end of the run
    // five waits of 0.2 s of real time, whatever the game clock did meanwhile
    EXPECT_GE(client.device.time.realtimeSinceStartup, 1.0f - 1e-3f);
}

TEST(MatchmakerConnect, AHostWithoutAnIPv4AddressIsRetriedThenGivenUp) {
    MatchmakerHarness client(20205, "::1");  // resolves, to IPv6 only: no address to use
    const std::string final = "Pairwell: Final failed to connect to the matchmaking server. Is it running?";
    for (int i = 0; i < 400 && !client.log->Contains(Engine::LogLevel::Error, final); ++i) {
        client.device.RunFrame(0.05f);
        client.Pump([&] { return false; }, 20);
    }
    std::vector<std::string> expected;
    for (int left = 4; left >= 0; --left)
        expected.push_back(std::string("Attempting to resolve matchmakerURL...again. Attemps remaining: ").append(std::to_string(left)));
    EXPECT_EQ(client.log->Texts(Engine::LogLevel::Warning), expected);
    EXPECT_EQ(client.log->Texts(Engine::LogLevel::Error), std::vector<std::string>{final});
}

TEST(MatchmakerConnect, NoHostConfiguredNeverConnects) {
    MatchmakerHarness client(20205, "");
    client.Advance(1);
    client.Do([&] { client.matchmaker->StartRoutine(client.matchmaker->ConnectToMatchmaker()); });
    EXPECT_FALSE(client.matchmaker->IsReady());
    EXPECT_EQ(client.log->Count(Engine::LogLevel::Info,
                                "Pairwell: No matchmaking host is configured (matchmakerURL); not connecting."), 1u);
    bool called = false;
    client.Do([&] { client.matchmaker->GetMatch([&](bool, MatchPtr) { called = true; }, 1); });
    client.Advance(6);
    EXPECT_FALSE(called);  // no connection object: dropped without a callback
}

}  // namespace
