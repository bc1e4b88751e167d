#pragma once
// The networked component of a soldier: its replicated state (written only by the server), the
// references to its visual parts, and the control state of the device that steers it. Every
// device runs its own copy of each character's Player.
//   Player.cpp          state, change handlers, network spawn, taking control of the local player
//   PlayerControl.cpp   steering and aiming (owner side) and the turret's replication
//   PlayerShooting.cpp  the fire timer, the shot request and the server's bullet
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

class Player : public Engine::NetComponent {
public:
    static constexpr uint32_t kRotateTurretServerRpcId = 963314027;
    static constexpr uint32_t kShootServerRpcId = 99220634;
    static constexpr uint32_t kOnShotClientRpcId = 3322412180;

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
    Engine::Handle<Engine::SceneObject> specialWeapon;       ///< shown for bullet 1
    Engine::Handle<Engine::SceneObject> machineGun_ak47;     ///< shown for bullet 4
    Engine::Handle<Engine::SceneObject> machineGun_sgs;      ///< shown for bullet 3; fires every 0.25 s
    Engine::Handle<Engine::SceneObject> machineGun_sheller;  ///< shown for bullet 5
    Engine::Handle<Engine::Animator> anim;
    Engine::Handle<Engine::Slider> HideHud;  ///< the overhead display's bar, emptied for the local player
    float moveSpeed = 8;                     ///< [Units: world units/s]
    Engine::Handle<Engine::Slider> healthSlider;  ///< the HUD's bar for the local player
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

    // ---- remote calls (payloads in their fixed widths, in this order) ----
    Engine::ServerRpc<int32_t> RotateTurretServerRpc{
        this, kRotateTurretServerRpcId, Engine::RequireOwnership::Yes,
        [this](const Engine::RpcParams& p, int32_t newRotation) { ReceiveTurretRotation(p.senderClientId, newRotation); }};
    Engine::ServerRpc<int16_t, int16_t> ShootServerRpc{
        this, kShootServerRpcId, Engine::RequireOwnership::Yes,
        [this](const Engine::RpcParams& p, int16_t xPos, int16_t zPos) { ReceiveShot(p.senderClientId, xPos, zPos); }};
    Engine::ClientRpc<> OnShotClientRpc{this, kOnShotClientRpcId, [this](const Engine::RpcParams&) { ShowShot(); }};

    // ---- state and replication (Player.cpp) ----
    void OnHealthChange(int32_t oldValue, int32_t newValue);
    void OnShieldChange(int32_t oldValue, int32_t newValue);
    void OnBulletChange(int32_t oldValue, int32_t newValue);
    void OnTurretRotation(int32_t oldValue, int32_t newValue);
    Engine::Routine SetSyncVariables();
    void OnStartLocalPlayer();
    void ResetWeapons();
    void msgbox(const std::string& message);
    /// Humans live while their object is active; bots mark death themselves.
    virtual bool IsAlive() const;

    // ---- control (PlayerControl.cpp); joystick vectors have length at most 1 ----
    void Move(Engine::Vec2 direction);
    void MoveEnd();
    void RotateTurret(Engine::Vec2 direction);
    void ShootBegin();
    void Shoot(Engine::Vec2 direction = {});  ///< the direction is not used: shots follow the turret
    void ShootNow();

    /// What the server counted of this character (zero elsewhere).
    const PlayerTally& tally() const { return tally_; }

    void Awake() override;
    void OnNetworkSpawn() override;
    void Update() override;

private:
    static bool MatchOver();
    /// Alive, and the match goes on: joystick and key events do nothing otherwise.
    bool CanAct() const;
    /// The main camera's follower follows the turret.
    void BindCamera();
    /// Subscribes the steering and shooting to the HUD's two joysticks.
    void BindControls();
    /// Mouse aim starts from where this character stands on the screen.
    void FeedAimOrigin() const;
    float CameraYaw() const;
    float SteeringFeel() const;
    void TurnTurret(int yaw);
    void CountWalk();
    void ReceiveTurretRotation(uint64_t sender, int32_t newRotation);
    void ReceiveShot(uint64_t sender, int16_t xPos, int16_t zPos);
    /// Why the server refuses a shot request now, or null when it may go.
    const char* ShotRefusal() const;
    void ShowShot();
    void LogRefusal(uint64_t sender, const std::string& why) const;

    int32_t heldTurretRotation_ = 0;  ///< the owner's last sent turret rotation
    int32_t aimYaw_ = 0;              ///< the turret's world yaw, kept while the body turns
    FireSchedule serverFire_{PlayerRules::fireSlack};
    PlayerTally tally_;
    Engine::Vec3 walkedFrom_{0};
};

}  // namespace Ruckmoor
