#pragma once
// The team flags in play on a device, as bots need them to play capture the flag: whose each
// flag is, where its home is, where it is now and who carries it. A flag takes part by deriving from
// TeamFlagSite and adding itself to the board while it is in play (OnEnable to OnDisable).
#include <cstdint>
#include <vector>

#include "engine/core/Transform.h"

namespace Ruckmoor {

class TeamFlagSite {
public:
    virtual ~TeamFlagSite() = default;
    /// The team the flag belongs to (an index into the match manager's teams).
    virtual int FlagTeam() const = 0;
    /// Where the flag stands when it is at home (its spawn point).
    virtual Engine::Vec3 FlagHome() const = 0;
    virtual Engine::Vec3 FlagPosition() const = 0;
    /// Network object id of the character carrying it; 0 when nobody does.
    virtual uint64_t FlagCarrier() const = 0;
};

class TeamFlagBoard {
public:
    /// The board of the current device.
    static TeamFlagBoard& Current();

    void Add(TeamFlagSite& flag);
    void Remove(const TeamFlagSite& flag);
    const std::vector<TeamFlagSite*>& flags() const { return flags_; }

    /// A flag of a team other than `team`, or null when none is in play.
    const TeamFlagSite* EnemyFlagOf(int team) const;
    /// The flag of `team`, or null.
    const TeamFlagSite* FlagOf(int team) const;
    /// A flag the character with this network object id carries, or null.
    const TeamFlagSite* CarriedBy(uint64_t carrierId) const;

private:
    std::vector<TeamFlagSite*> flags_;
};

}  // namespace Ruckmoor
