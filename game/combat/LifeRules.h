#pragma once
// The numbers of a character's death and return, in one table.
namespace Ruckmoor {

struct LifeRules {
    /// [Units: world units] the camera's height above its target while the local player is dead
    static constexpr float killerCameraHeight = 3.5f;
    /// [Units: world units] the camera's height above the turret while alive
    static constexpr float cameraHeight = 1.0f;
};

}  // namespace Ruckmoor
