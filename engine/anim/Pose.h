#pragma once
// Procedural poses that make an animation state visible without skinned clips. A soldier's rig
// is found by part names under the animated object: "Body", "Head", "ArmL", "ArmR", "LegL",
// "LegR" (any may be missing). "Pulse" scales the animated object itself (UI texts, badges).
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/Transform.h"

namespace Engine {

enum class Pose { None, Idle, Walk, Shoot, Dead, Pulse };

std::optional<Pose> PoseFromName(std::string_view name);

/// The parts of a rig and their rest pose, captured once.
class PoseRig {
public:
    static constexpr std::array<std::string_view, 6> kPartNames = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};

    void Capture(Transform& root);
    /// Puts the rig in `pose` at `seconds` into the state (`normalized` 0..1 of its length).
    void Apply(Pose pose, float seconds, float normalized);
    bool captured() const { return root_ != nullptr; }

private:
    struct Part {
        Transform* transform = nullptr;
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
    };
    void Set(size_t part, Vec3 euler, Vec3 offset = Vec3(0));

    Transform* root_ = nullptr;
    Vec3 rootScale_{1};
    std::array<Part, kPartNames.size()> parts_;
};

}  // namespace Engine
