#pragma once
// The networked component of a soldier: its replicated state (written only by the server), the
// references to its visual parts, and the control state of the device that steers it. Every
// device runs its own copy of each character's Player.
//   Player.cpp          state, change handlers, network spawn, taking control of the local player
//   PlayerControl.cpp   steering and aiming (owner side) and the turret's replication
//   PlayerShooting.cpp  the fire timer, the shot request and the server's bullet
//   PlayerDamage.cpp    damage, the kill and its credit, death, the killer camera and respawn
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/net/FixedText32.h"
#include "engine/net/NetComponent.h"
#include "engine/net/RemoteCall.h"
#include "engine/net/Replicated.h"
#include "game/combat/FireSchedule.h"
#include "game/combat/PlayerRules.h"
#include "game/combat/PlayerTally.h"
#include "game/core/MatchCharacter.h"

namespace Engine {
class Animator;
class MeshRenderer;
class MessageBox;
class Rigidbody;
class Slider;
class Text;
}  // namespace Engine

namespace Ruckmoor {

class FollowTarget;

class Player : public Engine::NetComponent, public MatchCharacter {
public:
    static constexpr uint32_t kRotateTurretServerRpcId = 963314027;
    static constexpr uint32_t kShootServerRpcId = 99220634;
    static constexpr uint32_t kOnShotClientRpcId = 3322412180;
    static constexpr uint32_t kTakeDamageServerRpcId = 2343097837;
    static constexpr uint32_t kRespawnClientRpcId = 3807240949;
    static constexpr uint32_t kRespawnServerRpcId = 2740296651;
    static constexpr uint32_t kGameOverClientRpcId = 245303579;

    Engine::Replicated<Engine::FixedText32> myName{this};
    Engine::Handle<Engine::Text> label;  ///< the name above the character
    Engine::Replicated<int32_t> teamIndex{this, 0};
    Engine::Replicated<int32_t> health{this, 10};
    int32_t maxHealth = 10;  ///< the initial health, copied at creation
    Engine::Replicated<int32_t> shield{this, 0};  ///< further hits the shield absorbs
    /// Yaw of the turret in whole degrees, world space; not normalised (0 to about 720).
    Engine::Replicated<int32_t> turretRotation{this, 0};
    Engine::Replicated<int32_t> ammo{this, 0};           ///< shots left of the special bullet
    Engine::Replicated<int32_t> currentBullet{this, 0};  ///< index into `bullets`; 0 needs no ammo
    float fireRate = 0.75f;  ///< [Units: s] between two shots; set at every shot
    // the switchable guns, each shown for the weapon whose model it is (Weapons.h)
    Engine::Handle<Engine::SceneObject> specialWeapon;       ///< bullet 1
    Engine::Handle<Engine::SceneObject> machineGun_ak47;     ///< bullet 4
    Engine::Handle<Engine::SceneObject> machineGun_sgs;      ///< bullet 3; the fast one
    Engine::Handle<Engine::SceneObject> machineGun_sheller;  ///< bullet 5
    Engine::Handle<Engine::Animator> anim;
    Engine::Handle<Engine::Slider> HideHud;  ///< the overhead display's bar, emptied for the local player
    float moveSpeed = 8;                     ///< [Units: world units/s]
    Engine::Handle<Engine::Slider> healthSlider;  ///< the HUD's bar for the local player
    /// The HUD's steering sensitivity, given by the HUD that binds its sticks to the local player.
    Engine::Handle<Engine::Slider> steeringFeel;
    Engine::Handle<Engine::Slider> shieldSlider;
    Engine::AudioClipPtr shotClip;
    Engine::AudioClipPtr explosionClip;
    const Engine::Template* shotFX = nullptr;       ///< pooled muzzle effect
    const Engine::Template* explosionFX = nullptr;  ///< pooled death effect
    Engine::Transform* turret = nullptr;            ///< own child: turns to the aim; bullets leave with it
    Engine::Transform* shotPos = nullptr;           ///< own child: the muzzle
    std::vector<const Engine::Template*> bullets;   ///< bullet templates by `currentBullet`
    std::vector<Engine::Handle<Engine::MeshRenderer>> renderers;  ///< take the team's material
    Engine::Handle<Engine::SceneObject> killedBy;
    Engine::Handle<FollowTarget> camFollow;  ///< the main camera's follower, for the local player
    float sendRate = 0.1f;                   ///< [Units: s] between two turret sends
    float nextRotate = 0;                    ///< [Units: s of game time]
    float nextFire = 0;                      ///< [Units: s of game time]
    Engine::Handle<Engine::Rigidbody> rb;    ///< set for the local player
    Engine::Handle<Engine::MessageBox> messageBox;

    // ---- the character's life and record, written by the server ----
    /// Set by the kill, cleared by the respawn (never toggled): a device that joins while the
    /// character is dead shows it dead.
    Engine::Replicated<bool> dead{this, false};
    Engine::Replicated<int32_t> kills{this, 0};
    Engine::Replicated<int32_t> deaths{this, 0};
    Engine::Replicated<int32_t> damageDealt{this, 0};  ///< health this character's bullets took

    // ---- remote calls (payloads in their fixed widths, in this order) ----
    Engine::ServerRpc<int32_t> RotateTurretServerRpc{
        this, kRotateTurretServerRpcId, Engine::RequireOwnership::Yes,
        [this](const Engine::RpcParams& p, int32_t newRotation) { ReceiveTurretRotation(p.senderClientId, newRotation); }};
    Engine::ServerRpc<int16_t, int16_t> ShootServerRpc{
        this, kShootServerRpcId, Engine::RequireOwnership::Yes,
        [this](const Engine::RpcParams& p, int16_t xPos, int16_t zPos) { ReceiveShot(p.senderClientId, xPos, zPos); }};
    Engine::ClientRpc<> OnShotClientRpc{this, kOnShotClientRpcId, [this](const Engine::RpcParams&) { ShowShot(); }};
    /// Runs only when the server's own client sent it (its bullets).
    Engine::ServerRpc<int32_t, uint64_t> TakeDamageServerRpc{
        this, kTakeDamageServerRpcId, Engine::RequireOwnership::No,
        [this](const Engine::RpcParams& p, int32_t damage, uint64_t ownerId) { ReceiveDamage(p.senderClientId, damage, ownerId); }};
    /// The human character's call; raise it through RespawnClientRpc(senderId), which a bot overrides.
    Engine::ClientRpc<uint64_t> respawnClientCall{
        this, kRespawnClientRpcId, [this](const Engine::RpcParams&, uint64_t senderId) { OnRespawnClientRpc(senderId); }};
    Engine::ServerRpc<> RespawnServerRpc{this, kRespawnServerRpcId, Engine::RequireOwnership::Yes,
                                         [this](const Engine::RpcParams& p) { ReceiveRespawnRequest(p.senderClientId); }};
    Engine::ClientRpc<int32_t> GameOverClientRpc{
        this, kGameOverClientRpcId, [this](const Engine::RpcParams&, int32_t teamIndex) { OnGameOver(teamIndex); }};

    // ---- state and replication (Player.cpp) ----
    void OnHealthChange(int32_t oldValue, int32_t newValue);
    void OnShieldChange(int32_t oldValue, int32_t newValue);
    void OnBulletChange(int32_t oldValue, int32_t newValue);
    void OnTurretRotation(int32_t oldValue, int32_t newValue);
    /// Every device: each rise of its own player's kills counts on its HUD and for its career.
    void OnKillsChange(int32_t oldValue, int32_t newValue);
    Engine::Routine SetSyncVariables();
    void OnStartLocalPlayer();
    void ResetWeapons();
    /// [Units: s] between two shots: the weapon table's pace of the model in hand.
    float FireInterval() const;
    void msgbox(const std::string& message);
    /// Not dead and shown: a human is hidden while dead; a bot stays shown and marks death itself.
    virtual bool IsAlive() const;

    // ---- control (PlayerControl.cpp); joystick vectors have length at most 1 ----
    void Move(Engine::Vec2 direction);
    void MoveEnd();
    void RotateTurret(Engine::Vec2 direction);
    void ShootBegin();
    void Shoot(Engine::Vec2 direction = {});  ///< the direction is not used: shots follow the turret
    void ShootNow();
    /// [Units: degrees] the yaw of the view the sticks are read in (0 without a follow camera).
    float CameraYaw() const;
    /// True once a team has won; false while the scores have not arrived.
    static bool MatchOver();

    // ---- damage, death and respawn (PlayerDamage.cpp) ----
    /// Server: sends the death (senderId: the shooter's object id) or the respawn (0) to every
    /// device, through this character's own client call (a bot sends its own).
    virtual void RespawnClientRpc(uint64_t senderId);
    /// Every device: shows the death or the respawn the server announced.
    virtual void OnRespawnClientRpc(uint64_t senderId);
    /// The owner, at its respawn: camera back on the turret, a fresh spawn point, sticks released.
    void ResetPosition();

    // what the match asks of a character
    std::string DisplayName() const override;
    int TeamOf() const override;
    const Engine::SceneObject* KilledBy() const override;
    void Admit(std::string_view name, int teamIndex) override;
    void AskForRespawn() override;
    void StopAtGameOver() override;
    void Retire() override;

    /// What the server counted of this character (zero elsewhere).
    const PlayerTally& tally() const { return tally_; }

    void Awake() override;
    void OnNetworkSpawn() override;
    void Update() override;

protected:
    /// A late joiner: a character that is dead already arrives hidden (a bot shows it its own way).
    virtual void ApplyLifeOnSpawn();
    /// Every device: what a dying character leaves behind (effect and sound).
    void ShowDeath();

private:
    /// The four guns a special bullet shows; the weapon table tells which by its model's name.
    std::array<const Engine::Handle<Engine::SceneObject>*, 4> SwitchableModels() const;
    /// Alive, and the match goes on: joystick and key events do nothing otherwise.
    bool CanAct() const;
    /// The main camera's follower follows the turret.
    void BindCamera();
    /// The HUD's sensitivity slider, or the default without one.
    float SteeringFeel() const;
    void TurnTurret(int yaw);
    void CountWalk();
    void ReceiveTurretRotation(uint64_t sender, int32_t newRotation);
    void ReceiveShot(uint64_t sender, int16_t xPos, int16_t zPos);
    /// Why the server refuses a shot request now, or null when it may go.
    const char* ShotRefusal() const;
    void ShowShot();
    void LogRefusal(uint64_t sender, const std::string& why) const;
    void ReceiveDamage(uint64_t sender, int32_t damage, uint64_t ownerId);
    void Die(uint64_t ownerId);
    void ReceiveRespawnRequest(uint64_t sender);
    void Respawn();
    void OnGameOver(int32_t teamIndex);
    /// The owner, at its death: the camera follows the killer; the hidden body waits at the spawn.
    void FollowKiller();

    int32_t heldTurretRotation_ = 0;  ///< the owner's last sent turret rotation
    FireSchedule serverFire_{PlayerRules::fireSlack, PlayerRules::fireCatchUp};
    PlayerTally tally_;
    Engine::Vec3 walkedFrom_{0};
    float diedAt_ = 0;                 ///< [Units: s of the server's game time]
    Engine::RoutineHandle heldRespawn_;  ///< an early respawn request, held until it is due
};

}  // namespace Ruckmoor
