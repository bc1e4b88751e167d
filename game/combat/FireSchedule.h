#pragma once
// The server's own fire timer of one character. A shot request is allowed when it comes no
// earlier than the schedule minus `slack`; each accepted shot moves the schedule one interval
// on from the later of the schedule and the request less `catchUp`. Requests that arrive early
// within the slack (network jitter) pass; a request that comes late (a lost packet resent) lets
// the next ones come up to `catchUp` sooner, so a late shot does not make the honest shots behind
// it look early. Over any stretch of time a client gets no more shots than its interval allows,
// plus one, plus catchUp's worth after a pause.
#include <algorithm>

namespace Ruckmoor {

class FireSchedule {
public:
    /// @param slack    [Units: s] half the jitter between two shot requests that is tolerated
    /// @param catchUp  [Units: s] how late a request may be and still not delay the next [Limit: >= slack]
    explicit FireSchedule(float slack = 0.1f, float catchUp = -1) : slack_(slack), catchUp_(std::max(slack, catchUp)) {}

    /// @param now  [Units: s of game time]
    bool Allows(float now) const { return now >= next_ - slack_; }
    /// Records a shot accepted at `now`; the next is due `interval` seconds later.
    void Commit(float now, float interval) { next_ = std::max(next_, now - catchUp_) + interval; }
    /// [Units: s of game time] when the next shot is due, slack aside.
    float next() const { return next_; }

private:
    float slack_;
    float catchUp_;
    float next_ = 0;
};

}  // namespace Ruckmoor
