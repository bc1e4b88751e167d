#pragma once
// How often senders are served: a bucket of tokens per sender address that refills at a steady
// rate, and one for all senders together, so that neither one sender nor many forged ones can
// make this device send without bound. The table of senders is bounded as well.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace Ruckmoor {

class SenderRateLimit {
public:
    struct Limits {
        double perSenderBurst;      ///< tokens a sender starts with (and holds at most)
        double perSenderPerSecond;  ///< [Units: tokens per second]
        double totalBurst;
        double totalPerSecond;      ///< [Units: tokens per second]
        size_t maxSenders;          ///< past this, idle senders and then the stalest are forgotten
    };

    explicit SenderRateLimit(Limits limits);

    /// Takes one token of `sender` and one of the total at `now`; false when either has none.
    /// @param now  [Units: s] a clock that never goes back
    bool Allow(const std::string& sender, double now);
    size_t trackedSenders() const { return senders_.size(); }

private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
        void Refill(double now, double rate, double burst);
    };
    void MakeRoom(double now);

    Limits limits_;
    Bucket total_;
    std::unordered_map<std::string, Bucket> senders_;
};

}  // namespace Ruckmoor
