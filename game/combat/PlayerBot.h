#pragma once
// A computer-controlled soldier. It is a Player whose joysticks are replaced by the decision
// loop of BotBrain; the server owns it, so its shot requests pass the ownership check on the
// host. Bots take damage and score like human characters but mark death themselves: the
// object stays active, its collider goes off. As soon as a remote human plays, every bot hides
// for the rest of the match.
//   first frame (every device)   team colour; the owner places it, names it and starts detecting
//   each frame                   stops at the game over, hides, then decides (owner only)
//   death (every device)         collider off, the wait, back at the spawn area
#include <cstdint>

#include "game/combat/BotBrain.h"
#include "game/combat/Player.h"

namespace Ruckmoor {

/// What one device saw of bots: how many were spawned on its network view, how many hid.
struct BotCensus {
    int spawned = 0;
    int hidden = 0;
    /// The census of the current device.
    static BotCensus& Current();
};

class PlayerBot : public Player, public BotBrain {
public:
    static constexpr uint32_t kBotRespawnClientRpcId = 530642771;

    bool isDead = false;  ///< from a death (or hiding) until the respawn

    /// The bot's own death call: every device runs Respawn(senderId).
    Engine::ClientRpc<uint64_t> botRespawnCall{
        this, kBotRespawnClientRpcId, [this](const Engine::RpcParams&, uint64_t senderId) { StartRoutine(Respawn(senderId)); }};
    void RespawnClientRpc(uint64_t senderId) override { botRespawnCall(senderId); }
    /// Every device: the death (the shooter's object id, or 0), the wait, and the return to the
    /// team's spawn area. The object stays active throughout.
    Engine::Routine Respawn(uint64_t senderId);

    /// Alive: a kinematic body with its collider on. Dead: a simulated body, collider off.
    void ToggleComponents(bool state);
    bool IsAlive() const override;
    /// Gone for the rest of the match because a remote human plays.
    bool hidden() const { return hidden_; }

    void OnNetworkSpawn() override;
    void Start() override;
    void Update() override;

protected:
    void ApplyLifeOnSpawn() override;
    Player& Body() override { return *this; }
    void Face(Engine::Vec3 target) override;

private:
    /// The first-frame step of the owner: place, name and start detecting.
    void TakeTheField();
    void StopForGood();
    void Hide();
    void KeepWalkingPose();
    /// The server puts the bot at a fresh point of its team's spawn area; receivers snap there.
    void ReturnToSpawn();

    bool hidden_ = false;
};

}  // namespace Ruckmoor
