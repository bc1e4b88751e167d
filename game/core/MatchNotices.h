#pragma once
// What the player is told when the game changes its match by itself: the host left or was lost,
// a join failed, the matchmaking server could not be reached, offline play instead. The session
// code posts a notice; the HUD shows the latest one over whatever match comes next, and the log
// and the report keep every one.
#include <cstddef>
#include <string>
#include <vector>

namespace Engine {
class Device;
}

namespace Ruckmoor {

struct MatchNotice {
    std::string text;
    float postedAt = 0;  ///< [Units: s of game time]
};

namespace NoticeTexts {
inline constexpr const char* hostLeft = "The host left the match. You are hosting a new one.";
inline constexpr const char* hostLost = "The connection to the host was lost. You are hosting a new one.";
inline constexpr const char* joinFailed = "The match could not be joined. You are hosting a new one.";
inline constexpr const char* portTaken = "The game's port is in use by another program. This match uses another one.";
}  // namespace NoticeTexts

class MatchNotices {
public:
    /// A run keeps its last notices only; the oldest go first.
    static constexpr size_t kKept = 32;
    /// [Units: s of game time] the same notice again within this time is not told twice
    static constexpr float kRepeatAfter = 3;

    static MatchNotices& Of(Engine::Device& device);

    /// Logs "Notice: " and `text`, and makes it the latest.
    void Post(Engine::Device& device, std::string text);
    const std::vector<MatchNotice>& posted() const { return posted_; }
    /// The latest notice, or null.
    const MatchNotice* latest() const { return posted_.empty() ? nullptr : &posted_.back(); }

private:
    std::vector<MatchNotice> posted_;
};

/// Posts on the current device.
void PostMatchNotice(std::string text);

}  // namespace Ruckmoor
