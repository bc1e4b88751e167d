/*
 * Checks that a transaction reports its end once, whichever of completion, failure or time-out
 * arrives first, and that generated ids draw evenly on their characters. Ends gathers the reports,
 * while the transaction's own fields and the captured log show what the first ending left behind.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Device.h"
#include "matchmaking/Transaction.h"

using namespace Pairwell;

namespace {

// Records each end reported by the transaction it makes. The callback captures this, so the Ends
// object must outlive the transaction.
struct Ends {
    std::vector<bool> outcomes;
    Transaction Make() {
        return Transaction("id", Message(Command::GET_MATCH, "1,1"), [this](bool ok, Transaction&) { outcomes.push_back(ok); });
    }
};

TEST(Transaction, EndsExactlyOnceWhicheverWayComesFirst) {
    Engine::Device device{Engine::DeviceConfig{.stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    auto log = device.log.Capture();
    struct Case { const char* name; std::function<void(Transaction&)> first; bool success; std::optional<std::string> response; };
    const Case cases[] = {
        {"completed", [](Transaction& t) { t.Complete("42,0"); }, true, "42,0"},
        {"failed", [](Transaction& t) { t.Failed("Lost connection to Pairwell server."); }, false, "Lost connection to Pairwell server."},
        {"timed out", [](Transaction& t) { t.Timeout(); }, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        Ends ends;
        Transaction t = ends.Make();
        c.first(t);
        // All three endings are tried again, including the one that came first; none may add an
        // outcome or replace the response.
        t.Complete("late");
        t.Failed("later");
        t.Timeout();
        EXPECT_EQ(ends.outcomes, std::vector<bool>{c.success});
        EXPECT_TRUE(t.isComplete);
        EXPECT_EQ(t.response, c.response);
        // Only the time-out case has no response, and only it expects the error, once, despite the
        // second Timeout call.
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, "Transaction: Timed out waiting for response from matchmaking server."),
                  c.response ? 0u : 1u);
    }
}

TEST(Transaction, IdsUseTheWholeAlphabetUniformly) {
    Engine::Random random(3);
    std::map<char, int> counts;
    for (int i = 0; i < 6200; ++i)
        for (char c : Transaction::GenerateID(random)) ++counts[c];
    EXPECT_EQ(counts.size(), 62u);
    // The spread of a count is about the square root of 1600, or 40, so a tolerance of 250 leaves
    // room for chance but catches a clearly favoured character.
    for (const auto& [c, n] : counts) EXPECT_NEAR(n, 1600, 250) << c;  // 16 * 6200 / 62 each
}

}  // namespace
