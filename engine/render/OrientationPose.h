#pragma once
// Gives an object a second local pose for a screen taller than wide: a menu camera frames its
// scene beside the buttons on a wide screen and above them on a phone held upright.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class OrientationPose : public Component {
public:
    Vec3 portraitPosition{0};
    Quat portraitRotation{1, 0, 0, 0};

    void Awake() override;
    /// Before the camera and the drawing use the pose this frame.
    void LateUpdate() override;

private:
    Vec3 landscapePosition_{0};
    Quat landscapeRotation_{1, 0, 0, 0};
};

}  // namespace Engine
