/*
 * Computes the pose afresh from the clock and the rest pose saved in Awake, so no error builds up
 * over time.
 */
#include "game/presentation/PickupMotion.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Device.h"
#include "engine/core/SceneObject.h"

namespace Ruckmoor {

void PickupMotion::Awake() {
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
    // Gives an offset between 0 and about 16.6 s (96 * 0.173).
    phase_ = static_cast<float>(instanceId() % 97) * 0.173f;
}

void PickupMotion::Update() {
    const float t = device().time.time + phase_;
    const float wave = std::sin(glm::two_pi<float>() * t / (period > 0 ? period : 1));
    const float yaw = std::fmod(spinSpeed * t, 360.0f) + swayAngle * wave;
    // Maps the wave from -1..1 to 0..1, so the rest height is the lowest point of the bob.
    transform().SetLocalPosition(restPosition_ + Engine::Vec3(0, bobHeight * (0.5f + 0.5f * wave), 0));
    transform().SetLocalRotation(Engine::QuatFromYaw(yaw) * restRotation_);
}

}  // namespace Ruckmoor
