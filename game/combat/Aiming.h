#pragma once
// Angles of the controls: yaws in degrees about the vertical axis, measured from the world's
// forward axis (+z) towards +x.
#include <cstdint>

#include "engine/core/Transform.h"

namespace Ruckmoor {

/// The stick angle of a joystick vector (x, y): atan2(x, y) in degrees, 0 for up, 90 for right,
/// in [0, 360). The zero vector gives 0.
float StickAngle(Engine::Vec2 direction);

/// The turn from `held` to `wanted` in whole degrees, the shorter way round, in (-180, 180]:
/// 358 to 3 is 5, 350 to 718 is 8.
int TurretDelta(int held, int wanted);

/// A turret rotation the server stores: 0 to 719 (a stick angle plus a camera yaw) as it is,
/// any other whole number of degrees wrapped into [0, 360): -90 is 270, 800 is 80.
int32_t WrapTurretRotation(int32_t degrees);

/// True for a stick vector long enough to give a direction.
inline bool HasDirection(Engine::Vec2 direction) { return direction.x * direction.x + direction.y * direction.y >= 1e-10f; }

}  // namespace Ruckmoor
