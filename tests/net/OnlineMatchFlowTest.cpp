// The online flow against a recording session manager: which listed match is joined, when this
// device hosts instead, the backup host, and what a host announces.
#include <gtest/gtest.h>

#include <map>

#include "FakeMatchSession.h"
#include "engine/core/Settings.h"
#include "matchmaking/MatchData.h"
#include "matchmaking/Matchmaker.h"
#include "net/online/MatchAnnouncement.h"
#include "net/online/OnlineMatchFlow.h"
#include "tests/matchmaking/MatchmakerHarness.h"
#include "tests/matchmaking/ScriptedServer.h"

using namespace Ruckmoor;
using Pairwell::Match;
using Pairwell::MatchData;
using Pairwell::MatchDataTable;
using Pairwell::MatchPtr;
using Engine::LogLevel;

namespace {

MatchPtr Listed(int64_t id, const std::string& ip, int32_t port) {
    auto table = std::make_shared<MatchDataTable>();
    table->Set("ip", std::make_shared<MatchData>(ip));
    table->Set("port", std::make_shared<MatchData>(port));
    return std::make_shared<Match>(id, table);
}

// A matchmaking client that never connected: a join request records the match being joined as
// its current match and sends nothing.
struct OnlineFlow : ::testing::Test {
    OnlineFlow() {
        Engine::Device::Scope scope(device);
        matchmaker = &device.CreateObject("Matchmaker").AddComponent<Pairwell::Matchmaker>();
        matchmaker->autoConnect = false;
        session.matchmaker = matchmaker;
    }
    template <class Fn>
    void On(Fn&& fn) {
        Engine::Device::Scope scope(device);
        fn();
    }
    int64_t JoinedId() const { return matchmaker->currentMatch ? matchmaker->currentMatch->id : -1; }
    bool HostedInstead() const { return session.matchesCreated == 1 && !session.hideBots && session.joins.empty(); }

    Engine::Device device{Engine::DeviceConfig{.name = "flow", .seed = 3, .manualRealTime = true, .stderrLevel = std::nullopt}};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    Pairwell::Matchmaker* matchmaker = nullptr;
    Testing::FakeMatchSession session;
    OnlineMatchFlow flow{session};
};

TEST_F(OnlineFlow, OfThreeListedMatchesTheFirstOrSecondIsJoinedNeverTheLast) {
    struct Case { int listed; std::map<int64_t, int> expectedShare; };  // share in percent
    const Case cases[] = {{3, {{1, 50}, {2, 50}}}, {2, {{1, 100}}}, {1, {{1, 100}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        std::vector<MatchPtr> matches;
        for (int i = 1; i <= c.listed; ++i) matches.push_back(Listed(i, "203.0.113." + std::to_string(i), 7777));
        std::map<int64_t, int> joined;
        const int rounds = 600;
        On([&] {
            for (int r = 0; r < rounds; ++r) {
                flow.OnMatchListReceived(true, matches);
                ++joined[JoinedId()];
            }
        });
        EXPECT_EQ(flow.matchList().size(), static_cast<size_t>(c.listed));
        EXPECT_EQ(session.matchesCreated, 0);
        EXPECT_EQ(joined.size(), c.expectedShare.size());
        for (const auto& [id, share] : c.expectedShare)
            EXPECT_NEAR(joined[id] * 100.0 / rounds, share, 8) << "match " << id;
    }
}

TEST_F(OnlineFlow, NothingToJoinMeansHosting) {
    session.currentIP = "203.0.113.9";
    session.currentPort = 40000;
    struct Case { const char* name; bool success; std::optional<std::vector<MatchPtr>> matches; bool hosts; };
    const Case cases[] = {
        {"the list request failed", false, std::nullopt, true},
        {"nothing is listed", true, std::vector<MatchPtr>{}, true},
        {"only this device's own match", true, std::vector<MatchPtr>{Listed(4, "203.0.113.9", 40000)}, true},
        {"own address, another port", true, std::vector<MatchPtr>{Listed(4, "203.0.113.9", 40001)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.matchesCreated = 0;
        session.hideBots = true;
        matchmaker->currentMatch = nullptr;
        On([&] { flow.OnMatchListReceived(c.success, c.matches); });
        EXPECT_EQ(session.matchesCreated, c.hosts ? 1 : 0);
        EXPECT_EQ(session.hideBots, !c.hosts);
        EXPECT_EQ(JoinedId(), c.hosts ? -1 : 4);
        EXPECT_TRUE(session.notices.empty()) << "hosting when nothing is listed is the way online play goes";
    }
}

TEST_F(OnlineFlow, AListedMatchWithoutAHostAndPortIsAFailedJoin) {
    auto with = [](std::function<void(MatchDataTable&)> edit) {
        MatchPtr m = Listed(9, "203.0.113.5", 7777);
        edit(*m->matchData);
        return m;
    };
    struct Case { const char* name; MatchPtr match; };
    const Case cases[] = {
        {"no data", std::make_shared<Match>(9)},
        {"no ip", with([](MatchDataTable& t) { t = MatchDataTable(); t.Set("port", std::make_shared<MatchData>(int32_t{7777})); })},
        {"no port", with([](MatchDataTable& t) { t = MatchDataTable(); t.Set("ip", std::make_shared<MatchData>("203.0.113.5")); })},
        {"port 0", Listed(9, "203.0.113.5", 0)},
        {"port 65536", Listed(9, "203.0.113.5", 65536)},
        {"port 65537, not port 1", Listed(9, "203.0.113.5", 65537)},
        {"negative port", Listed(9, "203.0.113.5", -7777)},
        {"port as text", with([](MatchDataTable& t) { t.Set("port", std::make_shared<MatchData>("7777")); })},
        {"empty ip", Listed(9, "", 7777)},
        {"ip that names no host", Listed(9, "203.0.113.5; rm -rf", 7777)},
        {"ip of another type", with([](MatchDataTable& t) { t.Set("ip", std::make_shared<MatchData>(int32_t{5})); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool listed : {true, false}) {  // read from the list, or from the join's answer
            session = Testing::FakeMatchSession{};
            session.matchmaker = matchmaker;
            log->Clear();
            On([&] { listed ? flow.OnMatchListReceived(true, std::vector<MatchPtr>{c.match}) : flow.OnJoinMatch(true, c.match); });
            EXPECT_TRUE(HostedInstead());
            EXPECT_EQ(session.notices, std::vector<std::string>{OnlineMatchFlow::kJoinFailedNotice});
            const auto errors = log->Texts(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("match 9"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("; hosting a match instead"), std::string::npos) << errors[0];
        }
    }
}

TEST_F(OnlineFlow, AJoinedMatchStartsAClientThroughTheRelayOrHosts) {
    On([&] { flow.OnJoinMatch(true, Listed(5, "127.0.0.1", 40000)); });
    ASSERT_EQ(session.joins.size(), 1u);
    EXPECT_EQ(session.joins[0], (std::pair<std::string, uint16_t>{"127.0.0.1", 40000}));
    EXPECT_TRUE(session.joinedWithStartingClient);
    EXPECT_EQ(session.matchesCreated, 0);
    On([&] { flow.OnClientEntered(); });
    EXPECT_EQ(flow.Report(), nlohmann::json::parse(R"({"mode": "Online", "path": "joined", "host": "127.0.0.1",
        "port": 40000, "matchId": "5", "backUpIP": null, "backUpPort": null})"));

    session = Testing::FakeMatchSession{};
    On([&] { flow.OnJoinMatch(false, Listed(6, "127.0.0.1", 40000)); });
    EXPECT_TRUE(HostedInstead());
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Warning, "The matchmaking server did not let this device join"));

    session = Testing::FakeMatchSession{};
    session.clientStarts = false;
    On([&] { flow.OnJoinMatch(true, Listed(7, "127.0.0.1", 40000)); });
    EXPECT_EQ(session.matchesCreated, 1);
    EXPECT_FALSE(session.startingClient);
    EXPECT_EQ(flow.entry()->path, "joined");  // the first match entered stays the one reported
}

TEST_F(OnlineFlow, AnUnreachableMatchmakerSendsTheClientToTheBackupHost) {
    session.BackUpIP = "203.0.113.5";
    session.BackUpPort = "7777";
    On([&] { flow.GetMatches(); });  // the fake session connects nowhere
    ASSERT_EQ(session.joins.size(), 1u);
    EXPECT_EQ(session.joins[0], (std::pair<std::string, uint16_t>{"203.0.113.5", 7777}));
    EXPECT_TRUE(session.joinedWithStartingClient);
    EXPECT_EQ(session.matchesCreated, 0);
    On([&] { flow.OnClientEntered(); });
    EXPECT_EQ(flow.Report()["path"], "backup");
    EXPECT_EQ(flow.Report()["backUpPort"], "7777");
    EXPECT_EQ(flow.Report()["matchId"], nullptr);
}

TEST_F(OnlineFlow, WithoutMatchmakerOrBackupHostOnlyAFirstStartHosts) {
    struct Case { const char* name; std::optional<std::string> backUpIP; bool hostedBefore; int created; };
    const Case cases[] = {
        {"no backup host", std::nullopt, false, 1},
        {"a one-character backup address counts as none", "x", false, 1},
        {"hosted earlier in this run: the menu's time-out decides", std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session = Testing::FakeMatchSession{};
        session.matchmaker = matchmaker;
        session.BackUpIP = c.backUpIP;
        session.BackUpPort = "7777";
        session.hosted = c.hostedBefore;
        On([&] { flow.GetMatches(); });
        EXPECT_EQ(session.matchesCreated, c.created);
        EXPECT_FALSE(session.hideBots);
        EXPECT_TRUE(session.joins.empty());
        EXPECT_EQ(session.notices, c.created ? std::vector<std::string>{OnlineMatchFlow::kMatchmakerUnreachableNotice}
                                             : std::vector<std::string>{})
            << "a host instead of the matchmaker's match is told";
    }
}

TEST_F(OnlineFlow, ABackupPortThatIsNoPortIsAFailedJoin) {
    for (const char* port : {"0", "65536", "77x7", "", "-1", " 7777", "123456"}) {
        SCOPED_TRACE(port);
        session = Testing::FakeMatchSession{};
        session.BackUpIP = "203.0.113.5";
        session.BackUpPort = port;
        log->Clear();
        On([&] { flow.GetMatches(); });
        EXPECT_TRUE(HostedInstead());
        EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    }
}

TEST(MatchAnnouncement, TheMatchNameAndDataAHostPublishes) {
    std::tm at{};
    at.tm_hour = 21;
    at.tm_min = 5;
    EXPECT_EQ(MatchName("203.0.113.9", 40000, at), "Tobrin's Match 203.0.113.9:40000:21:05");
    at.tm_hour = 9;
    const auto table = AnnouncedMatchData("203.0.113.9", 40000, at);
    EXPECT_EQ(Pairwell::MatchData::SerializeDictionary(table),
              R"(0,name,"Tobrin's Match 203.0.113.9:40000:09:05"|0,ip,"203.0.113.9"|1,port,40000)");
}

TEST(MatchAnnouncement, TheAnnouncedAddress) {
    struct Case { const char* name; const char* advertise; const char* lookup; std::optional<std::string> external; bool relayed; const char* want; };
    const Case cases[] = {
        {"advertised address set", "198.51.100.4", "https://lookup.example", "203.0.113.7", false, "198.51.100.4"},
        {"lookup answered", "", "https://lookup.example", "203.0.113.7", false, "203.0.113.7"},
        {"lookup not answered", "", "https://lookup.example", std::nullopt, false, "10.1.2.3"},
        {"no lookup service", "", "", "203.0.113.7", false, "10.1.2.3"},
        // a relayed address wins over the looked-up one: players reach the host only through it
        {"relayed, lookup answered", "", "https://lookup.example", "203.0.113.7", true, "10.1.2.3"},
        {"relayed, advertised address set", "198.51.100.4", "", std::nullopt, true, "10.90.0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Settings settings;
        if (*c.advertise) settings.Set("net.advertiseAddress", c.advertise);
        if (*c.lookup) settings.Set("externalIPSource", c.lookup);
        // what the transport reports: the relayed address, else the advertised or local one
        const std::string reported = c.relayed && *c.advertise ? "10.90.0.2" : *c.advertise ? c.advertise : "10.1.2.3";
        EXPECT_EQ(AnnouncedAddress(settings, reported, c.external, c.relayed), c.want);
    }
}

// A host announcing its match to a scripted matchmaking server.
TEST(OnlineHost, APreparedHostPublishesAndCreatesItsMatch) {
    Pairwell::ScriptedServer server;
    Pairwell::MatchmakerHarness client(server.port());
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(server.Accept());
    Testing::FakeMatchSession session;
    session.matchmaker = client.matchmaker;
    OnlineMatchFlow flow(session);
    client.Do([&] { flow.OnServerPrepared("127.0.0.1", 7777, true); });
    EXPECT_EQ(session.currentIP, "127.0.0.1");
    EXPECT_EQ(session.currentPort, 7777);
    EXPECT_EQ(session.publishes, 1);
    EXPECT_TRUE(client.log->Contains(LogLevel::Warning, "Can not SetMatchData until after a match has been created: PlayerCount"));

    std::string line;
    ASSERT_TRUE(client.Pump([&] {
        std::string sent = server.Drain();
        line += sent;
        return line.find('\n') != std::string::npos;
    }));
    line.erase(line.find('\n'));
    const size_t payload = line.find('|', 2) + 1;
    EXPECT_EQ(line.substr(0, 2), "2|");
    const std::string text = line.substr(payload);
    EXPECT_EQ(text.rfind(R"("",10|0,name,"Tobrin's Match 127.0.0.1:7777:)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("|0,ip,"127.0.0.1"|1,port,7777|0,internalIP,)"), std::string::npos) << text;

    ASSERT_TRUE(server.Send(line.substr(2, 16) + "|57,3\n"));
    ASSERT_TRUE(client.Pump([&] { return client.log->Contains(LogLevel::Info, "Match created"); }));
    EXPECT_EQ(flow.Report()["path"], "hosted");
    EXPECT_EQ(flow.Report()["host"], "127.0.0.1");
    EXPECT_EQ(flow.Report()["matchId"], "57");

    client.log->Clear();
    client.Do([&] { flow.OnMatchCreated(false, nullptr); });
    ASSERT_EQ(client.log->entries.size(), 2u) << "the line of every outcome, then the failure";
    EXPECT_EQ(client.log->entries[0].level, LogLevel::Info);
    EXPECT_EQ(client.log->entries[0].text, "Match created");
    EXPECT_EQ(client.log->entries[1].level, LogLevel::Error);
    EXPECT_EQ(client.log->entries[1].text.rfind("Match creation failed", 0), 0u);

    // a LAN or offline host is not listed: the matchmaker hears nothing of it
    client.log->Clear();
    server.Drain();
    OnlineMatchFlow unlisted(session);
    client.Do([&] { unlisted.OnServerPrepared("127.0.0.1", 7778, false); });
    EXPECT_EQ(session.currentPort, 7778);
    EXPECT_EQ(session.publishes, 2) << "the backup registry still hears of it";
    client.Pump([] { return false; }, 2000);  // time for anything sent to arrive
    EXPECT_EQ(server.Drain(), "");
    EXPECT_FALSE(client.log->ContainsPrefix(LogLevel::Warning, "Can not SetMatchData"));
}

}  // namespace
