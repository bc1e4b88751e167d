#pragma once
// Gives an object a second local pose for a screen taller than wide: a menu camera frames its
// scene beside the buttons on a wide screen and above them on a phone held upright. Either pose
// may sway slowly about itself (a menu camera that drifts over its backdrop).
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class OrientationPose : public Component {
public:
    Vec3 portraitPosition{0};
    Quat portraitRotation{1, 0, 0, 0};
    Vec3 sway{0};           ///< [Units: degrees] the turn away from the pose at the far end of a swing
    float swayPeriod = 0;   ///< [Units: s] one swing out and back, starting at the pose; 0: no sway

    void Awake() override;
    /// Before the camera and the drawing use the pose this frame.
    void LateUpdate() override;

private:
    Vec3 landscapePosition_{0};
    Quat landscapeRotation_{1, 0, 0, 0};
    float elapsed_ = 0;  ///< [Units: s] since the pose woke, so every sway starts at the pose
};

}  // namespace Engine
