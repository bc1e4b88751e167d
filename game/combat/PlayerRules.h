#pragma once
// The numbers of steering, aiming and shooting, in one table (each weapon's pace is its row in
// Weapons.h). The first block is the game's feel; the second is how much the server trusts a
// client.
namespace Ruckmoor {

struct PlayerRules {
    static constexpr float firstShotDelay = 0.25f;    ///< [Units: s] from the start of an aim drag
    static constexpr int turretSendThreshold = 5;     ///< [Units: degrees] smaller turns are not sent
    static constexpr float steeringScale = 10;        ///< turn fraction per second per unit of feel
    static constexpr float defaultSteeringFeel = 0.1f;  ///< without a HUD slider
    static constexpr float muzzleBlend = 0.6f;        ///< from the server's muzzle towards the owner's
    static constexpr float shotPitchVariation = 0.1f;  ///< a shot sounds at 0.9 to 1.1 of its pitch

    static constexpr int lowestTurretRotation = 0;     ///< [Units: degrees] stick angle + camera yaw
    static constexpr int highestTurretRotation = 719;  ///< [Units: degrees]
    /// [Units: world units] owner's muzzle vs server's: a walking soldier's lead over the server's
    /// view of it through a jittery, lossy link (a few hundred ms at 8 units a second)
    static constexpr float muzzleTolerance = 4.0f;
    static constexpr float fireSlack = 0.2f;           ///< [Units: s] tolerated early arrival of a shot (jitter)
    static constexpr float fireCatchUp = 1.0f;         ///< [Units: s] a late shot (resent after a loss) delays no other
    static constexpr float walkStepLimit = 3.0f;       ///< [Units: world units] a longer step is a teleport
    static constexpr float refusalLogInterval = 1.0f;  ///< [Units: s] per client

    // an owner's pose, checked on the server against what a soldier can do
    static constexpr float poseSpeedTolerance = 1.25f;  ///< times the move speed, over the time between poses
    /// [Units: world units] catch-up after jitter or loss, or after a loaded client ran its late
    /// frames back to back to keep its pace (a second and a half of walking)
    static constexpr float poseBurst = 12.0f;
    static constexpr float poseBoundsMargin = 1.0f;     ///< [Units: world units] beyond the arena's solid parts
    static constexpr float poseHeadroom = 2.0f;         ///< [Units: world units] above the arena's highest part
    static constexpr float poseWallLift = 1.0f;         ///< [Units: world units] the line test's height above the feet
    static constexpr float poseWallCrossing = 0.5f;     ///< [Units: world units] solid crossed between two poses
    static constexpr float poseScaleTolerance = 0.01f;
    static constexpr float spawnJumpWindow = 3.0f;      ///< [Units: s of real time] after a respawn
};

}  // namespace Ruckmoor
