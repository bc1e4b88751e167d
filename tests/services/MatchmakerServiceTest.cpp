/*
 * Feeds the matchmaker's line protocol straight into the service, with no network: HandleLine
 * takes a connection id and one line and returns the answer, or nothing when none is due. A
 * request is a type, a transaction id and parameters split by |, and its answer starts with the
 * same transaction id. Matches and clients stay in the service between lines, so the ids expected
 * in a test depend on the order of its calls. The wildcard matcher is checked against a simpler
 * table, and random lines look for exceptions.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "engine/core/Device.h"
#include "services/FilterRule.h"
#include "services/MatchmakerService.h"

using namespace Services;

namespace {

struct ServiceFixture : ::testing::Test {
    // Members are built in this order: scope and log both use device, so it has to come first.
    Engine::Device device{Engine::DeviceConfig{.stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    MatchmakerService service{MatchmakerLimits{.maxMatchesPerConnection = 3}};

    std::string Ask(ConnectionId c, const std::string& line) {
        auto response = service.HandleLine(c, line);
        EXPECT_TRUE(response) << line;
        return response.value_or("<none>");
    }
};

// The first number picks the request: 0 details, 1 list, 2 create, 3 destroy, 4 join, 5 leave, 6
// set attributes. Later steps use ids handed out by earlier ones.
TEST_F(ServiceFixture, CreateListJoinSetLeaveDestroy) {
    EXPECT_EQ(Ask(1, R"(2|t1|"",10|0,name,"Room 1"|1,port,7777|0,applicationID,"Demo")"), "t1|1,1");
    EXPECT_EQ(Ask(1, R"(2|t2|"",4)"), "t2|2,2");
    EXPECT_EQ(Ask(2, R"(1|t3|0,10,1|0,applicationID,"Demo",0)"),
              R"(t3|1,"",3|0,name,"Room 1"|1,port,7777|0,applicationID,"Demo")");
    EXPECT_EQ(Ask(2, "1|t4|0,10,0"), R"(t4|1,""|2,"")");
    EXPECT_EQ(Ask(2, "1|t4|0,10,1"), R"(t4|1,"",3|0,name,"Room 1"|1,port,7777|0,applicationID,"Demo"|2,"",0)");
    // Client ids run on across matches: the two creators took 1 and 2, so this joiner is 3; the
    // second 3 counts the attributes.
    EXPECT_EQ(Ask(2, "4|t5|1"), R"(t5|3,3|0,name,"Room 1"|1,port,7777|0,applicationID,"Demo")");
    EXPECT_EQ(service.Find(1)->members.size(), 2u);
    // merge: a new key is added, an existing one replaced, others stay
    EXPECT_EQ(Ask(1, R"(6|t6|1|1,port,8888|0,note,"a|b")"), "t6|");
    // Three attributes plus note make 4, port keeps its place, and the | inside the quotes does
    // not split the value.
    EXPECT_EQ(Ask(2, "0|t7|1,1"), R"(t7|1,4|0,name,"Room 1"|1,port,8888|0,applicationID,"Demo"|0,note,"a|b")");
    EXPECT_EQ(Ask(2, "0|t7|1,0"), "t7|1,0");
    EXPECT_EQ(Ask(2, "5|t8|3"), "t8|");
    EXPECT_EQ(service.Find(1)->members.size(), 1u);
    EXPECT_EQ(Ask(2, "3|t9|1"), "t9|");  // not the creator: nothing happens
    EXPECT_NE(service.Find(1), nullptr);
    EXPECT_EQ(Ask(1, "3|t9|1"), "t9|");
    EXPECT_EQ(service.Find(1), nullptr);
    EXPECT_EQ(Ask(2, "0|t10|1,1"), "t10|");
    EXPECT_EQ(Ask(2, "4|t11|1"), "t11|");
}

TEST_F(ServiceFixture, FiltersAndPaging) {
    // Match i + 1 has i players, and odd i gives CTF, so CTF is matches 2 and 4. A connection for
    // each match stays clear of the fixture's limit of three.
    for (int i = 0; i < 5; ++i)
        Ask(static_cast<ConnectionId>(10 + i), "2|c|\"\",8|0,mode,\"" + std::string(i % 2 ? "CTF" : "TDM") + " arena\"|1,players," + std::to_string(i) +
                   "|2,ratio,0,5");
    struct Case { const char* name; const char* request; const char* ids; };
    // A filter is type, key, value, operator; the ratio 0,5 holds a comma itself, so its operator
    // follows the last one. Paging skips page * size matches: 1,2 skips two and returns 3 and 4. A
    // match without the key fails even a not-equals filter.
    const Case cases[] = {
        {"equals text", R"(0,10,0|0,mode,"CTF arena",0)", R"(2,""|4,"")"},
        {"not equals", R"(0,10,0|0,mode,"CTF arena",1)", R"(1,""|3,""|5,"")"},
        {"like, case-insensitive", R"(0,10,0|0,mode,"%ctf%",2)", R"(2,""|4,"")"},
        {"not like", R"(0,10,0|0,mode,"t%",3)", R"(2,""|4,"")"},
        {"less than a number", "0,10,0|1,players,2,4", R"(1,""|2,"")"},
        {"greater than a number", "0,10,0|1,players,2,5", R"(4,""|5,"")"},
        {"a comma-locale number", "0,10,0|2,ratio,0,5,0", R"(1,""|2,""|3,""|4,""|5,"")"},
        {"two filters", R"(0,10,0|0,mode,"TDM%",2|1,players,0,5)", R"(3,""|5,"")"},
        {"missing key", R"(0,10,0|0,nope,"x",1)", ""},
        {"second page", "1,2,0", R"(3,""|4,"")"},
        {"last page", "2,2,0", R"(5,"")"},
        {"beyond the end", "9,2,0", ""},
        {"empty filter part", "0,1,0|", R"(1,"")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(2, std::string("1|l|") + c.request), std::string("l|") + c.ids);
    }
}

TEST_F(ServiceFixture, MalformedLinesAreLoggedAndAnsweredEmpty) {
    const char* lines[] = {
        "9|x|", "abc|x|1", "2|x|noquote", "2|x|\"\",ten", "2|x|\"\",1|0,k", "2|x|\"\",1|0,k,\"open",
        "1|x|0", "1|x|0,1,0|0,k,\"v\"", "1|x|0,1,0|0,k,\"v\",9", "1|x|-1,1,0", "0|x|", "6|x|zz", "3|x|",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        log->Clear();
        EXPECT_EQ(Ask(1, line), "x|");
        EXPECT_TRUE(log->ContainsPrefix(Engine::LogLevel::Warning, "Matchmaker: malformed request"));
    }
    // Creates that failed partway through their attributes left no match behind.
    EXPECT_EQ(service.MatchCount(), 0u);
    EXPECT_FALSE(service.HandleLine(1, ""));            // keep-alive
    EXPECT_FALSE(service.HandleLine(1, "garbage"));     // no transaction id
    EXPECT_FALSE(service.HandleLine(1, "2||\"\",4"));   // answers nobody, still creates
    EXPECT_EQ(service.MatchCount(), 1u);
}

// Matches 1 to 3 belong to connection 1. The refused create uses up no id, so connection 2 gets 4,
// the one match left once connection 1 is gone.
TEST_F(ServiceFixture, BoundsAndDisconnects) {
    for (int i = 0; i < 3; ++i) EXPECT_NE(Ask(1, "2|c|\"\",2"), "c|");
    EXPECT_EQ(Ask(1, "2|c|\"\",2"), "c|");  // the fourth is over the limit
    EXPECT_NE(Ask(2, "4|j|1"), "j|");
    EXPECT_EQ(Ask(3, "4|j|1"), "j|");  // full at maxClients 2
    EXPECT_NE(Ask(2, "2|c|\"\",2"), "c|");
    service.Disconnected(1);
    EXPECT_EQ(service.MatchCount(), 1u);
    EXPECT_EQ(Ask(3, "1|l|0,10,0"), R"(l|4,"")");
    EXPECT_NE(Ask(1, "2|c|\"\",2"), "c|");  // the count of a closed connection starts over
}

TEST(ServiceLimits, ListFiltersHaveBoundsAndARequestABudget) {
    Engine::Device device{Engine::DeviceConfig{.stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    auto log = device.log.Capture();
    MatchmakerService service{MatchmakerLimits{.maxFiltersPerRequest = 2, .maxFilterValueLength = 8, .maxFilterWorkPerRequest = 40}};
    for (int i = 0; i < 5; ++i) service.HandleLine(1, "2|c|\"\",4|0,name,\"room" + std::to_string(i) + "\"");
    const std::string rule = "0,name,\"room%\",2";
    // Five matches at 10 bytes each cost 50, over the budget of 40, yet all are listed: the fifth
    // starts with exactly 40 spent. With two rules a match costs 20, so the third starts at 40 and
    // ends at 60, and the fourth is not tried.
    EXPECT_EQ(service.HandleLine(2, "1|a|0,10,0|" + rule), R"(a|1,""|2,""|3,""|4,""|5,"")");
    EXPECT_EQ(service.HandleLine(2, "1|b|0,10,0|" + rule + "|" + rule + "|" + rule), "b|");  // three rules
    EXPECT_EQ(service.HandleLine(2, "1|c|0,10,0|0,name,\"room%room%\",2"), "c|");           // a value of 10 bytes
    // each match costs 10 bytes of comparing per rule: with two rules the budget of 40 is spent
    // after the third match
    EXPECT_EQ(service.HandleLine(2, "1|d|0,10,0|" + rule + "|" + rule), R"(d|1,""|2,""|3,"")");
    EXPECT_TRUE(log->ContainsPrefix(Engine::LogLevel::Warning, "Matchmaker: a match list request reached its work limit"));
}

TEST(LikeMatches, Wildcards) {
    struct Case { const char* pattern; const char* text; bool match; };
    const Case cases[] = {
        {"abc", "ABC", true}, {"a%", "abc", true}, {"%c", "abc", true}, {"%b%", "abc", true},
        {"a%c", "ac", true},  {"a%c", "ab", false}, {"%", "", true},    {"", "", true},
        {"", "a", false},     {"a%b%c", "axxbyyc", true}, {"a%b%c", "axxbyy", false}, {"%%a", "ba", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(LikeMatches(c.pattern, c.text), c.match);
    }
}

// The textbook table: cell [i][j] says whether pattern[0, i) matches text[0, j).
bool LikeByTable(const std::string& pattern, const std::string& text) {
    std::vector<std::vector<bool>> m(pattern.size() + 1, std::vector<bool>(text.size() + 1, false));
    m[0][0] = true;
    // A % either matches nothing, taking the cell above, or takes in one more character, taking
    // the cell to the left. For a% and abc, the cell for a is true from above, and those for ab
    // and abc follow from the left. The j > 0 tests keep j - 1 from wrapping.
    for (size_t i = 1; i <= pattern.size(); ++i)
        for (size_t j = 0; j <= text.size(); ++j)
            m[i][j] = pattern[i - 1] == '%' ? m[i - 1][j] || (j > 0 && m[i][j - 1])
                                            : j > 0 && m[i - 1][j - 1] && std::tolower(pattern[i - 1]) == std::tolower(text[j - 1]);
    return m[pattern.size()][text.size()];
}

TEST(LikeMatches, AgreesWithTheTableOnRandomPatterns) {
    Engine::Random random(11);
    const char letters[] = {'a', 'A', 'b', '%'};
    for (int i = 0; i < 20000; ++i) {
        std::string pattern, text;
        // Range must leave out its upper bound, as index 4 is past the end of letters; the 3 used
        // for the text thus keeps % out of it.
        for (int n = random.Range(0, 8); n > 0; --n) pattern += letters[random.Range(0, 4)];
        for (int n = random.Range(0, 10); n > 0; --n) text += letters[random.Range(0, 3)];
        ASSERT_EQ(LikeMatches(pattern, text), LikeByTable(pattern, text)) << pattern << " ~ " << text;
    }
}

}  // namespace

namespace {

// Lines assembled from the protocol's own pieces, so that the reading gets deep before failing.
TEST_F(ServiceFixture, RandomLinesNeverEscapeTheHandler) {
    // The 20-digit piece overflows a 64-bit integer, and the quote pieces can leave a value open.
    // Matches created by earlier lines stay in the service, so later lines can reach them.
    const char* pieces[] = {"0", "1", "2", "3", "4", "5", "6", "7", "|", ",", "\"", "\\\"", "-", "x", "%", "99999999999999999999", "t"};
    Engine::Random random(7);
    for (int i = 0; i < 5000; ++i) {
        std::string line;
        const int length = random.Range(0, 24);
        for (int k = 0; k < length; ++k) line += pieces[random.Range(0, static_cast<int>(std::size(pieces)))];
        EXPECT_NO_THROW(service.HandleLine(static_cast<ConnectionId>(random.Range(1, 4)), line)) << line;
    }
}

}  // namespace
