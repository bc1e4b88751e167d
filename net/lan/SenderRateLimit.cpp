#include "net/lan/SenderRateLimit.h"

#include <algorithm>

namespace Ruckmoor {

SenderRateLimit::SenderRateLimit(Limits limits) : limits_(limits) {
    total_.tokens = limits_.totalBurst;
}

void SenderRateLimit::Bucket::Refill(double now, double rate, double burst) {
    if (now > updated) tokens = std::min(burst, tokens + (now - updated) * rate);
    updated = std::max(updated, now);
}

void SenderRateLimit::MakeRoom(double now) {
    // a sender whose bucket has refilled is no different from one never seen
    for (auto it = senders_.begin(); it != senders_.end();) {
        it->second.Refill(now, limits_.perSenderPerSecond, limits_.perSenderBurst);
        it = it->second.tokens >= limits_.perSenderBurst ? senders_.erase(it) : std::next(it);
    }
    while (!senders_.empty() && senders_.size() >= limits_.maxSenders) {
        auto stalest = std::min_element(senders_.begin(), senders_.end(),
                                        [](const auto& a, const auto& b) { return a.second.updated < b.second.updated; });
        senders_.erase(stalest);
    }
}

bool SenderRateLimit::Allow(const std::string& sender, double now) {
    auto it = senders_.find(sender);
    if (it == senders_.end()) {
        if (senders_.size() >= limits_.maxSenders) MakeRoom(now);
        it = senders_.emplace(sender, Bucket{limits_.perSenderBurst, now}).first;
    }
    Bucket& own = it->second;
    own.Refill(now, limits_.perSenderPerSecond, limits_.perSenderBurst);
    total_.Refill(now, limits_.totalPerSecond, limits_.totalBurst);
    if (own.tokens < 1 || total_.tokens < 1) return false;
    own.tokens -= 1;
    total_.tokens -= 1;
    return true;
}

}  // namespace Ruckmoor
