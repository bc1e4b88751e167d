/*
 * Switches an object between two local poses by screen shape and adds an optional sway. Awake has
 * to run before LateUpdate, which overwrites the local pose that Awake saves as the landscape one.
 */
#include "engine/render/OrientationPose.h"

#include <cmath>

#include "engine/core/Device.h"
#include "engine/render/Screen.h"

namespace Engine {

void OrientationPose::Awake() {
    landscapePosition_ = transform().localPosition();
    landscapeRotation_ = transform().localRotation();
}

void OrientationPose::LateUpdate() {
    const Screen& screen = Screen::Of(device());
    // A square screen counts as landscape.
    const bool portrait = screen.height > screen.width;
    transform().SetLocalPosition(portrait ? portraitPosition : landscapePosition_);
    Quat rotation = portrait ? portraitRotation : landscapeRotation_;
    if (swayPeriod > 0) {
        // The cosine repeats after one period, so wrapping here causes no jump.
        elapsed_ = std::fmod(elapsed_ + device().time.deltaTime, swayPeriod);
        constexpr float kTwoPi = 6.28318530718f;
        // out and back from rest: the first frames stay on the pose, whatever their length
        const float out = (1 - std::cos(elapsed_ / swayPeriod * kTwoPi)) / 2;
        // Multiplied on the right, the sway turns about the pose's own axes.
        rotation = rotation * QuatFromEuler(sway * out);
    }
    transform().SetLocalRotation(rotation);
}

}  // namespace Engine
