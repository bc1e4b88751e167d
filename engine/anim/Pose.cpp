#include "engine/anim/Pose.h"

#include <cmath>

namespace Engine {

namespace {
enum PartIndex : size_t { kBody, kHead, kArmL, kArmR, kLegL, kLegR };
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

std::optional<Pose> PoseFromName(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, Pose>, 6> names = {{{"none", Pose::None}, {"idle", Pose::Idle},
                                                                         {"walk", Pose::Walk}, {"shoot", Pose::Shoot},
                                                                         {"dead", Pose::Dead}, {"pulse", Pose::Pulse}}};
    for (const auto& [n, p] : names)
        if (n == name) return p;
    return std::nullopt;
}

void PoseRig::Capture(Transform& root) {
    root_ = &root;
    rootScale_ = root.localScale();
    for (size_t i = 0; i < kPartNames.size(); ++i) {
        Transform* t = root.Find(kPartNames[i]);
        parts_[i] = t ? Part{t, t->localPosition(), t->localRotation()} : Part{};
    }
}

void PoseRig::Set(size_t part, Vec3 euler, Vec3 offset) {
    Part& p = parts_[part];
    if (!p.transform) return;
    p.transform->SetLocalRotation(p.rotation * QuatFromEuler(euler));
    p.transform->SetLocalPosition(p.position + offset);
}

void PoseRig::Apply(Pose pose, float seconds, float normalized) {
    if (!root_) return;
    const float swing = std::sin(seconds * kTwoPi * 1.6f);
    switch (pose) {
        case Pose::None: return;
        case Pose::Idle: {
            const float breath = std::sin(seconds * kTwoPi * 0.4f);
            Set(kBody, Vec3(0), Vec3(0, 0.02f * breath, 0));
            Set(kHead, Vec3(3 * breath, 0, 0));
            for (size_t p : {kArmL, kArmR, kLegL, kLegR}) Set(p, Vec3(0));
            return;
        }
        case Pose::Walk:
            Set(kBody, Vec3(4, 0, 0), Vec3(0, 0.05f * std::abs(swing), 0));
            Set(kHead, Vec3(0));
            Set(kLegL, Vec3(35 * swing, 0, 0));
            Set(kLegR, Vec3(-35 * swing, 0, 0));
            Set(kArmL, Vec3(-25 * swing, 0, 0));
            Set(kArmR, Vec3(25 * swing, 0, 0));
            return;
        case Pose::Shoot: {
            const float kick = std::exp(-normalized * 8);  // recoil right after the shot, then steady aim
            Set(kBody, Vec3(-6 * kick, 0, 0));
            Set(kArmL, Vec3(-80, 0, 0), Vec3(0, 0, -0.05f * kick));
            Set(kArmR, Vec3(-80, 0, 0), Vec3(0, 0, -0.05f * kick));
            Set(kLegL, Vec3(0));
            Set(kLegR, Vec3(0));
            return;
        }
        case Pose::Dead: {
            const float fall = std::min(normalized * 2, 1.0f);
            Set(kBody, Vec3(-85 * fall, 0, 0), Vec3(0, -0.4f * fall, 0));
            Set(kHead, Vec3(-10 * fall, 0, 0));
            for (size_t p : {kArmL, kArmR}) Set(p, Vec3(-40 * fall, 0, 0));
            for (size_t p : {kLegL, kLegR}) Set(p, Vec3(10 * fall, 0, 0));
            return;
        }
        case Pose::Pulse: {
            const float s = 1 + 0.3f * std::sin(std::min(normalized, 1.0f) * kTwoPi * 0.5f);
            root_->SetLocalScale(rootScale_ * s);
            return;
        }
    }
}

}  // namespace Engine
