#pragma once
// A team flag: a carried collectible that belongs to team `teamIndex` and stands at its spawner
// (its home). An enemy who runs into it takes it; a team member who runs into it away from home
// sends it home. Dropped where its carrier dies or leaves, it goes home by itself after its
// spawner's delay. All decisions are the server's; every device follows the match manager's list.
// In capture the flag, the carrier of an enemy flag who touches this flag at home captures: its
// team scores, the enemy flag goes home, and the capture can end the match. While placed it stands
// on the device's flag board, where bots find the flags.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "game/collectibles/Collectible.h"
#include "game/combat/TeamFlagBoard.h"

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Ruckmoor {

class CollectibleTeam : public Collectible, public TeamFlagSite {
public:
    int32_t teamIndex = -1;  ///< the team it belongs to; -1: none
    std::shared_ptr<Engine::Material> baseMaterial;  ///< its colour for no team
    Engine::Handle<Engine::MeshRenderer> targetRenderer;  ///< the part that is recoloured (optional)
    Engine::AudioClipPtr captureClip;  ///< played at home on every device when it is captured
    /// The foot it stands on, not carried along (optional).
    Engine::Handle<Engine::SceneObject> baseDisc;

    /// Server: false without a player, while carried, or for its own team at home; otherwise
    /// accepts. The flag keeps its own team's colour throughout, the same on every device.
    bool Apply(Player* player) override;
    void OnPickup() override;
    void OnDrop() override;
    void OnReturn() override;
    void OnCapture() override;
    CollectionType collectionType() const override { return CollectionType::Pickup; }
    /// At its spawner's position (the engine's vector equality).
    bool IsAtHome() const;

    // ---- TeamFlagSite ----
    int FlagTeam() const override { return teamIndex; }
    Engine::Vec3 FlagHome() const override { return HomePosition(); }
    Engine::Vec3 FlagPosition() const override;
    uint64_t FlagCarrier() const override { return carrierId; }

    void OnNetworkSpawn() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnContact(Player* player) override;

private:
    void Colorize(int index);
    void ShowBase(bool shown);
    /// Server: `player` carries an enemy flag and touches this flag at home in capture the flag.
    bool Capture(Player& player);
};

}  // namespace Ruckmoor
