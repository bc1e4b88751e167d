#pragma once
// A pickup's idle motion: it turns about the vertical axis, bobs up and down and sways from side
// to side around the pose it was built with, so it catches the eye from the chase camera. Put it
// on the part that moves (not on the object with the trigger, which must stay where it lies).
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Ruckmoor {

class PickupMotion : public Engine::Component {
public:
    float spinSpeed = 0;   ///< [Units: degrees/s] turn about the vertical axis
    float bobHeight = 0;   ///< [Units: world units] up and down around the rest height
    float swayAngle = 0;   ///< [Units: degrees] side to side about the vertical axis
    float period = 2;      ///< [Units: s] [Limit: > 0] of one bob and one sway

    void Awake() override;
    void Update() override;

private:
    Engine::Vec3 restPosition_{0};
    Engine::Quat restRotation_{1, 0, 0, 0};
    float phase_ = 0;  ///< [Units: s] so neighbouring pickups do not move in step
};

}  // namespace Ruckmoor
