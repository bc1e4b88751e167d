#include <gtest/gtest.h>

#include "net/lan/SenderRateLimit.h"

using namespace Ruckmoor;

namespace {

int Allowed(SenderRateLimit& limit, const std::string& sender, double now, int tries) {
    int n = 0;
    for (int i = 0; i < tries; ++i) n += limit.Allow(sender, now);
    return n;
}

TEST(SenderRateLimit, EachSenderGetsItsBurstThenItsRate) {
    SenderRateLimit limit({.perSenderBurst = 3, .perSenderPerSecond = 1, .totalBurst = 100, .totalPerSecond = 100, .maxSenders = 8});
    EXPECT_EQ(Allowed(limit, "10.0.0.2", 0, 10), 3);
    EXPECT_EQ(Allowed(limit, "10.0.0.3", 0, 10), 3);  // one sender's flood costs the others nothing
    EXPECT_EQ(Allowed(limit, "10.0.0.2", 0.5, 10), 0);
    EXPECT_EQ(Allowed(limit, "10.0.0.2", 1.5, 10), 1);
    EXPECT_EQ(Allowed(limit, "10.0.0.2", 100, 10), 3);  // refills no further than the burst
}

TEST(SenderRateLimit, ManySendersShareTheTotalAndTheTableStaysBounded) {
    SenderRateLimit limit({.perSenderBurst = 2, .perSenderPerSecond = 1, .totalBurst = 10, .totalPerSecond = 5, .maxSenders = 4});
    int allowed = 0;
    for (int i = 0; i < 100; ++i) allowed += limit.Allow("10.1.0." + std::to_string(i), 0);
    EXPECT_EQ(allowed, 10);
    EXPECT_LE(limit.trackedSenders(), 4u);
    EXPECT_EQ(Allowed(limit, "10.2.0.1", 1.0, 10), 2);  // five tokens came back in a second; this sender takes its two
}

}  // namespace
