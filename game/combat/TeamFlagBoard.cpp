#include "game/combat/TeamFlagBoard.h"

#include <algorithm>

#include "engine/core/Device.h"

namespace Ruckmoor {

TeamFlagBoard& TeamFlagBoard::Current() { return Engine::Device::Current().Local<TeamFlagBoard>(); }

void TeamFlagBoard::Add(TeamFlagSite& flag) {
    if (std::find(flags_.begin(), flags_.end(), &flag) == flags_.end()) flags_.push_back(&flag);
}

void TeamFlagBoard::Remove(const TeamFlagSite& flag) { std::erase(flags_, &flag); }

const TeamFlagSite* TeamFlagBoard::EnemyFlagOf(int team) const {
    for (const TeamFlagSite* flag : flags_)
        if (flag->FlagTeam() >= 0 && flag->FlagTeam() != team) return flag;
    return nullptr;
}

const TeamFlagSite* TeamFlagBoard::FlagOf(int team) const {
    for (const TeamFlagSite* flag : flags_)
        if (flag->FlagTeam() == team) return flag;
    return nullptr;
}

const TeamFlagSite* TeamFlagBoard::CarriedBy(uint64_t carrierId) const {
    if (carrierId == 0) return nullptr;
    for (const TeamFlagSite* flag : flags_)
        if (flag->FlagCarrier() == carrierId) return flag;
    return nullptr;
}

}  // namespace Ruckmoor
