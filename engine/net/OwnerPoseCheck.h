#pragma once
// What the server asks of an owner-driven object before it takes a pose from the owner: the game
// knows what its characters can do (how fast they move, where the arena ends, which walls stop
// them); the session only refuses, keeps the last good pose, and sends the owner back to it.
#include <string>

#include "engine/core/Transform.h"

namespace Engine {

struct OwnerPose {
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
};

class OwnerPoseCheck {
public:
    virtual ~OwnerPoseCheck() = default;
    /// Empty when the server takes `next` after `accepted` (the last pose it took); otherwise why
    /// it does not. Called on the server for each state its owner sends, in arrival order.
    virtual std::string Refusal(const OwnerPose& accepted, const OwnerPose& next) = 0;
};

}  // namespace Engine
