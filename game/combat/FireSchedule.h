#pragma once
// The server's own fire timer of one character. A shot request is allowed when it comes no
// earlier than the schedule minus `slack`; each accepted shot moves the schedule one interval
// on from the later of the schedule and the request. Requests that arrive early within the slack
// (network jitter) pass, late ones bank nothing, so over any stretch of time a client gets no
// more shots than its interval allows, plus one.
#include <algorithm>

namespace Ruckmoor {

class FireSchedule {
public:
    /// @param slack  [Units: s] half the jitter between two shot requests that is tolerated
    explicit FireSchedule(float slack = 0.1f) : slack_(slack) {}

    /// @param now  [Units: s of game time]
    bool Allows(float now) const { return now >= next_ - slack_; }
    /// Records a shot accepted at `now`; the next is due `interval` seconds later.
    void Commit(float now, float interval) { next_ = std::max(next_, now - slack_) + interval; }
    /// [Units: s of game time] when the next shot is due, slack aside.
    float next() const { return next_; }

private:
    float slack_;
    float next_ = 0;
};

}  // namespace Ruckmoor
