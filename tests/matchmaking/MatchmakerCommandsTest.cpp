// The commands' payloads and the readers of their responses, through a scripted peer.
#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "MatchmakerHarness.h"
#include "ScriptedServer.h"

using namespace Pairwell;

namespace {

/// An address lookup service on loopback with a settable answer.
struct LookupService {
    // The port is bound before the thread starts, so url() is right as soon as the constructor
    // returns. The handler captures `this`, so the object must stay where it is while the server
    // runs.
    LookupService() {
        http.Get("/", [this](const httplib::Request&, httplib::Response& r) { r.set_content(answer, "text/plain"); });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~LookupService() {
        // listen_after_bind returns once the server is stopped; joining first would wait forever.
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    // The server thread reads this while it answers, so change it only between requests. The blank
    // and the line break around the address make the tests cover trimming as well.
    std::string answer = " 203.0.113.7\n";
    httplib::Server http;
    int port = 0;
    std::thread thread;
};

// The first IPv4 address of an interface that is up, loopback addresses skipped: found from the
// interface list itself, not through the client.
std::string FirstNonLoopbackIPv4() {
    // rfind with position 0 can match only at the beginning, which makes it a prefix test. Without
    // a suitable interface the result is empty, and callers have to allow for that.
    for (const auto& a : Engine::ListInterfaceAddresses())
        if (a.up && a.family == Engine::AddressFamily::IPv4 && a.address.rfind("127.", 0) != 0) return a.address;
    return {};
}

struct Commands : ::testing::Test {
    // The order matters: the client needs the server's port, and `m` refers into the client.
    LookupService lookup;
    ScriptedServer server;
    MatchmakerHarness client{server.port(), "127.0.0.1", false};
    Matchmaker& m = *client.matchmaker;
    std::string pending;

    void SetUp() override {
        // Must be set before the connection routine starts. No test of this fixture fetches the
        // external address itself, yet CreateMatch sends it, so it is looked up on the way to
        // being connected.
        m.externalIPSource = lookup.url();
        client.Do([&] { m.StartRoutine(m.ConnectToMatchmaker()); });
        ASSERT_TRUE(client.Connect());
        ASSERT_TRUE(server.Accept());
    }
    /// Runs `command` and returns the request line it wrote ("<nothing>" when none came).
    std::string Sent(const std::function<void()>& command) {
        client.Do(command);
        std::optional<std::string> line;
        client.Pump([&] {
            // A drain can end in the middle of a line or bring several. Whatever follows the first
            // complete request stays in `pending` for the next call, so requests come out one at a
            // time and in order.
            pending += server.Drain();
            for (size_t at; (at = pending.find('\n')) != std::string::npos;) {
                std::string next = pending.substr(0, at);
                pending.erase(0, at + 1);
                if (next.empty()) continue;  // keep-alives are no requests
                line = next;
                return true;
            }
            return false;
        }, 20000);
        return line.value_or("<nothing>");
    }
    /// The payload of a request line (after command and id).
    static std::string PayloadOf(const std::string& line) {
        // For "2|abc|57|1,k,2" this gives "57|1,k,2": only the first two bars are cut at. For
        // "<nothing>" both searches fail, npos + 1 wraps to 0 and the whole text is returned, so a
        // request that was not sent shows up in the failed comparison.
        const size_t first = line.find('|');
        return line.substr(line.find('|', first + 1) + 1);
    }
    static std::string IdOf(const std::string& line) {
        const size_t first = line.find('|');
        return line.substr(first + 1, line.find('|', first + 1) - first - 1);
    }
    /// Answers the request `line` with `payload` and runs frames until `done`.
    bool Answer(const std::string& line, const std::string& payload, const std::function<bool()>& done) {
        // The response has to repeat the id of its request, and the line break completes it. When
        // sending fails, no frames are run.
        return server.Send(IdOf(line) + "|" + payload + "\n") && client.Pump(done);
    }
    // Creates a match with the given response and returns what the callback got. Null is a
    // possible outcome, so a separate flag tells that the callback has run.
    MatchPtr Created(const std::string& response) {
        MatchPtr match;
        bool done = false;
        const std::string line = Sent([&] { m.CreateMatch(4, nullptr, [&](bool, MatchPtr x) { done = true, match = x; }); });
        Answer(line, response, [&] { return done; });
        return match;
    }
};

TEST_F(Commands, CreateMatchWorkedExample) {
    client.Do([] { EXPECT_EQ(Matchmaker::externalIP(), std::optional<std::string>("203.0.113.7")); });
    auto table = std::make_shared<MatchDataTable>();
    table->Set("name", std::make_shared<MatchData>("Room 1"));
    table->Set("port", std::make_shared<MatchData>(int32_t{7777}));
    table->Set("internalIP", std::make_shared<MatchData>("192.168.1.20"));  // the caller's value is kept
    bool success = false;
    MatchPtr match;
    const std::string line = Sent([&] { m.CreateMatch(10, table, [&](bool ok, MatchPtr x) { success = ok, match = x; }); });
    EXPECT_EQ(line.substr(0, 2), "2|");
    // The caller's entries come first in their own order, then those the client adds. internalIP
    // was given, so it is not added again; externalIP and applicationID follow.
    EXPECT_EQ(PayloadOf(line), R"("",10|0,name,"Room 1"|1,port,7777|0,internalIP,"192.168.1.20"|0,externalIP,"203.0.113.7"|0,applicationID,"Demo")");
    // Sending the request does not set the current match; that happens when the response is read.
    EXPECT_EQ(m.currentMatch, nullptr);
    ASSERT_TRUE(Answer(line, "57,3", [&] { return match != nullptr; }));
    EXPECT_TRUE(success);
    EXPECT_EQ(m.currentMatch, match);
    EXPECT_EQ(match->id, 57);
    EXPECT_EQ(match->clientID, 3);
    // The match holds the very table the caller passed, not a copy, so later changes through the
    // matchmaker show in `table` too.
    EXPECT_EQ(match->matchData, table);

    EXPECT_EQ(PayloadOf(Sent([&] { m.SetMatchData("PlayerCount", std::make_shared<MatchData>(int32_t{2})); })), "57|1,PlayerCount,2");
    EXPECT_EQ(table->Get("PlayerCount")->intValue(), 2);  // changed locally at once
    // An empty table still leaves the bar after the id, unlike the form CreateMatch sends, where
    // the bar goes as well.
    EXPECT_EQ(PayloadOf(Sent([&] { m.SetMatchData(std::make_shared<MatchDataTable>()); })), "57|");
    auto more = std::make_shared<MatchDataTable>();
    more->Set("mode", std::make_shared<MatchData>("CTF"));
    EXPECT_EQ(PayloadOf(Sent([&] { m.UpdateMatchData(more); })), "57|0,mode,\"CTF\"");
    // None of these requests is answered, so the match remains current and the next two commands
    // still have their ids to send.
    EXPECT_EQ(Sent([&] { m.DestroyMatch(); }).substr(0, 2), "3|");
    EXPECT_EQ(PayloadOf(Sent([&] { m.DestroyMatch(); })), "57");
    EXPECT_EQ(PayloadOf(Sent([&] { m.LeaveMatch(); })), "3");  // the client id, not the match id
}

TEST_F(Commands, CreateMatchOnAnUnhostedServerAddsNoApplicationID) {
    m.hostedMatchmakerHosts = {"mm.example.test"};
    const std::string local = FirstNonLoopbackIPv4();
    EXPECT_EQ(PayloadOf(Sent([&] { m.CreateMatch(2); })),
              "\"\",2|0,internalIP,\"" + local + "\"|0,externalIP,\"203.0.113.7\"");
}

TEST_F(Commands, CreateMatchResponses) {
    struct Case { const char* name; const char* response; int64_t id; int64_t clientID; bool error; bool present; };
    // The match id is read before the client id, and what was read is kept. "57" therefore gives a
    // match with client id 0 along with an error, while "x,3" gives no match.
    const Case cases[] = {
        {"ids in the 64-bit range", "5000000000,6000000000", 5000000000, 6000000000, false, true},
        {"further parts are ignored", "8,9,extra", 8, 9, false, true},
        {"no client id", "57", 57, 0, true, true},
        {"no number", "x,3", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ContainsPrefix looks through everything captured, so an error of an earlier case would
        // count for this one.
        client.log->Clear();
        MatchPtr match = Created(c.response);
        EXPECT_EQ(match != nullptr, c.present);
        // This covers null too: the last case finds the match of the case before it as current and
        // must leave none.
        EXPECT_EQ(m.currentMatch, match);
        if (match) {
            EXPECT_EQ(match->id, c.id);
            EXPECT_EQ(match->clientID, c.clientID);
        }
        EXPECT_EQ(client.log->ContainsPrefix(Engine::LogLevel::Error,
                                             "Pairwell: Error parsing CreateMatch response from matchmaking server."), c.error);
    }
}

TEST_F(Commands, GetMatchListPayloads) {
    struct Case { const char* name; std::vector<std::string> hosted; std::optional<std::vector<MatchFilter>> filters; const char* payload; };
    // The payload starts with the two paging numbers and a 0 or 1 for the last argument. On a
    // hosted server an applicationID filter is appended unless the caller's list has one. Without
    // one to add, a null list leaves out the bar and an empty list keeps it.
    const Case cases[] = {
        {"hosted, defaults", {"127.0.0.1"}, std::nullopt, R"(0,10,1|0,applicationID,"Demo",0)"},
        {"hosted, own applicationID filter", {"127.0.0.1"},
         std::vector<MatchFilter>{MatchFilter("applicationID", "D%", MatchFilter::OperationType::LIKE)}, R"(0,10,1|0,applicationID,"D%",2)"},
        {"hosted, other filter", {"127.0.0.1"}, std::vector<MatchFilter>{MatchFilter("players", 3, MatchFilter::OperationType::LESS)},
         R"(0,10,1|1,players,3,4|0,applicationID,"Demo",0)"},
        {"unhosted, no list", {"mm.example.test"}, std::nullopt, "0,10,1"},
        {"unhosted, empty list", {"mm.example.test"}, std::vector<MatchFilter>{}, "0,10,1|"},
    };
    // A copy is needed, since GetMatchList takes a pointer to a list it may change and the cases
    // are const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        m.hostedMatchmakerHosts = c.hosted;
        std::vector<MatchFilter>* filters = c.filters ? &*c.filters : nullptr;
        EXPECT_EQ(PayloadOf(Sent([&] { m.GetMatchList({}, 0, 10, filters); })), c.payload);
    }
    // The last case left the server unhosted, so no filter follows here.
    EXPECT_EQ(PayloadOf(Sent([&] { m.GetMatchList({}, 2, 5, nullptr, false); })), "2,5,0");
}

TEST_F(Commands, GetMatchListResponses) {
    struct Case { const char* name; const char* response; bool success; size_t count; bool error; };
    // A match in the list is an id, a quoted text and, if it has a table, a count followed by that
    // many entries; the next bar then begins another match. A failure hands over the matches read
    // before it, hence one match in the case with the unreadable id. Ids here must fit 32 bits,
    // although CreateMatch accepts 5000000000.
    const Case cases[] = {
        {"worked example", R"(57,"",3|0,name,"Room 1"|1,port,7777|0,applicationID,"Demo"|58,"")", true, 2, false},
        {"empty", "", true, 0, false},
        {"an empty table then another match", R"(1,"",0|2,"",1|1,a,1)", true, 2, false},
        {"an empty table last", R"(1,"",0)", true, 1, false},
        {"unreadable id after a good match", R"(57,"",1|1,a,1|x,"")", false, 1, true},
        {"an id beyond 32 bits", R"(3000000000,"")", false, 0, true},
        {"open quote", R"(5,"abc)", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client.log->Clear();
        // Counted instead of flagged, so that a second call for one response would be noticed.
        int calls = 0;
        bool success = false;
        std::optional<std::vector<MatchPtr>> list;
        const std::string line = Sent([&] { m.GetMatchList([&](bool ok, auto l) { ++calls, success = ok, list = l; }); });
        ASSERT_TRUE(Answer(line, c.response, [&] { return calls == 1; }));
        EXPECT_EQ(success, c.success);
        // Has to stop the test, as the next check dereferences the optional.
        ASSERT_TRUE(list);
        EXPECT_EQ(list->size(), c.count);
        EXPECT_EQ(client.log->ContainsPrefix(Engine::LogLevel::Error,
                                             "Pairwell: Error parsing GetMatchList response from matchmaking server."), c.error);
    }
    // the worked example in detail
    std::optional<std::vector<MatchPtr>> list;
    const std::string line = Sent([&] { m.GetMatchList([&](bool, auto l) { list = l; }); });
    ASSERT_TRUE(Answer(line, R"(57,"",3|0,name,"Room 1"|1,port,7777|0,applicationID,"Demo"|58,"")", [&] { return list.has_value(); }));
    EXPECT_EQ((*list)[0]->id, 57);
    EXPECT_EQ((*list)[0]->matchData->size(), 3u);
    EXPECT_EQ((*list)[1]->id, 58);
    // No count after the quoted text means no table at all, so code going through a list must
    // check matchData before using it.
    EXPECT_EQ((*list)[1]->matchData, nullptr);
    // A listed match has no client id yet; joining it fills that in.
    EXPECT_EQ((*list)[1]->clientID, 0);
}

TEST_F(Commands, JoinAndGetMatchResponses) {
    auto listed = std::make_shared<Match>(57);
    bool success = false;
    int calls = 0;
    std::string line = Sent([&] { m.JoinMatch(listed, [&](bool ok, MatchPtr) { ++calls, success = ok; }); });
    EXPECT_EQ(line.substr(0, 2), "4|");
    EXPECT_EQ(PayloadOf(line), "57");
    // The first number of a join response is the client id, not the match id: 3 is the client and
    // 2 the number of entries. JoinMatch writes them into the match object it was given.
    ASSERT_TRUE(Answer(line, R"(3,2|0,name,"Room 1"|1,port,7777)", [&] { return calls == 1; }));
    EXPECT_TRUE(success);
    EXPECT_EQ(listed->clientID, 3);
    EXPECT_EQ(listed->matchData->size(), 2u);
    // Keeping the pointer lets the check after the next join tell the same table from an equal new
    // one.
    auto before = listed->matchData;
    line = Sent([&] { m.JoinMatch(listed, [&](bool ok, MatchPtr) { ++calls, success = ok; }); });
    ASSERT_TRUE(Answer(line, "4", [&] { return calls == 2; }));
    EXPECT_TRUE(success);
    EXPECT_EQ(listed->clientID, 4);
    EXPECT_EQ(listed->matchData, before);  // no table in the response: kept
    line = Sent([&] { m.JoinMatch(listed, [&](bool ok, MatchPtr) { ++calls, success = ok; }); });
    // A client id beyond 32 bits fails here, whereas a create response may carry 6000000000.
    ASSERT_TRUE(Answer(line, "3000000000", [&] { return calls == 3; }));
    EXPECT_FALSE(success);
    EXPECT_TRUE(client.log->ContainsPrefix(Engine::LogLevel::Error, "Pairwell: Error parsing JoinMatch response from matchmaking server."));

    struct Case { const char* name; const char* response; bool success; bool match; bool error; };
    // GetMatch needs the comma after the id, so a bare "57" gives no match, though a join accepts
    // a bare number. With a bad table the callback reports failure and still receives the match,
    // so a non-null match alone does not mean success.
    const Case cases[] = {
        {"match with data", R"(57,1|1,port,7777)", true, true, false},
        {"empty: no match, no message", "", false, false, false},
        {"no comma", "57", false, false, true},
        {"bad table", "57,x|1,a,1", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client.log->Clear();
        MatchPtr match;
        int got = 0;
        line = Sent([&] { m.GetMatch([&](bool ok, MatchPtr x) { ++got, success = ok, match = x; }, 57); });
        EXPECT_EQ(PayloadOf(line), "57,1");
        ASSERT_TRUE(Answer(line, c.response, [&] { return got == 1; }));
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(match != nullptr, c.match);
        EXPECT_EQ(client.log->ContainsPrefix(Engine::LogLevel::Error, "Pairwell: Error parsing GetMatch response"), c.error);
    }
}

TEST_F(Commands, TimedOutJoinIsAnUnreadableResponse) {
    bool success = true;
    int calls = 0;
    auto listed = std::make_shared<Match>(5);
    // The request is left unanswered on purpose. Waiting 5.5 seconds passes the time-out of five,
    // and the failure then goes through the same reader as a real response, which explains the
    // parsing error expected below.
    Sent([&] { m.JoinMatch(listed, [&](bool ok, MatchPtr) { ++calls, success = ok; }); });
    client.Advance(5.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_TRUE(client.log->ContainsPrefix(Engine::LogLevel::Error, "Pairwell: Error parsing JoinMatch response from matchmaking server."));
    // and a set that never gets an answer still changed the local table
    Created("9,1");
    // Starts as true so that the failure reported by the callback can be seen.
    bool setOk = true;
    Sent([&] { m.SetMatchData("k", std::make_shared<MatchData>("v"), [&](bool ok, MatchPtr) { setOk = ok; }); });
    // Created passes no table, so the one read here was made on the client's side. The value is
    // there before any answer and is not tied to the success of the request.
    EXPECT_EQ(m.currentMatch->matchData->Get("k")->stringValue(), "v");
    client.Advance(5.5f);
    EXPECT_FALSE(setOk);
}

TEST(DeviceAddresses, ExternalAddressLookup) {
    LookupService lookup;
    MatchmakerHarness client(1, "", false);
    // Starts a lookup and runs frames until it either logs its failure or has set the address.
    // Both conditions look at state left by earlier lookups, so that must be cleared before
    // another call.
    auto fetch = [&] {
        client.Do([&] { client.matchmaker->StartRoutine(Matchmaker::FetchExternalIP(lookup.url())); });
        client.Pump([&] { return client.log->ContainsPrefix(Engine::LogLevel::Info, "Failed fetching IP") ||
                                 Matchmaker::externalIP().has_value(); });
    };
    lookup.answer = "not an address";
    client.Do(fetch);
    EXPECT_EQ(client.log->Texts(Engine::LogLevel::Info),
              (std::vector<std::string>{"Failed fetching IP. Response: not an address", "The answer is not an IP address."}));
    client.Do([] { EXPECT_FALSE(Matchmaker::externalIP()); });
    lookup.answer = "  2001:DB8::1 \r\n";
    // Without this the failure message of the first lookup would end the second wait at once.
    client.log->Clear();
    client.Do(fetch);
    EXPECT_TRUE(client.log->Texts(Engine::LogLevel::Info).empty());
    // The stored address is trimmed and in lower case, and the cases below compare with that form.
    client.Do([] { EXPECT_EQ(Matchmaker::externalIP(), std::optional<std::string>("2001:db8::1")); });

    const std::string local = FirstNonLoopbackIPv4();
    struct Case { const char* name; std::string external, internal, want; };
    const Case cases[] = {
        {"another public address", "198.51.100.1", "10.0.0.5", "198.51.100.1"},
        {"same public address, no internal", "2001:db8::1", "", "2001:db8::1"},
        {"same public address, another device", "2001:db8::1", "10.255.0.77", local == "10.255.0.77" ? "127.0.0.1" : "10.255.0.77"},
        {"this device", "2001:db8::1", local, local.empty() ? "2001:db8::1" : "127.0.0.1"},
    };
    client.Do([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Matchmaker::PickCorrectAddressToConnectTo(c.external, c.internal), c.want);
        }
    });
}

}  // namespace
