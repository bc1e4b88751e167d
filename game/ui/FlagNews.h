#pragma once
// What happened to the team flags since the last look, told from the flags' states as every
// device follows them: taken (from home or from the ground), dropped, returned home, captured
// (a carried flag that goes home was brought to the enemy's base).
#include <map>
#include <string_view>
#include <vector>

#include "game/collectibles/CarryState.h"

namespace Ruckmoor {

enum class FlagEvent { Taken, Dropped, Returned, Captured };

/// "TAKEN", "DROPPED", "RETURNED", "CAPTURED": the words of the HUD's flag notices.
std::string_view FlagEventWord(FlagEvent event);

struct FlagNewsItem {
    int teamIndex;  ///< the flag's team
    FlagEvent event;
};

class FlagNews {
public:
    /// The changes from the states seen last time to `states` (team index → state); a flag seen
    /// for the first time brings no news.
    std::vector<FlagNewsItem> Update(const std::map<int, CarryState>& states);
    void Reset() { last_.clear(); }

private:
    std::map<int, CarryState> last_;
};

}  // namespace Ruckmoor
