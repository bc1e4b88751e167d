#include "game/presentation/FollowTarget.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Screen.h"

namespace Ruckmoor {

float DampAngle(float current, float wanted, float fraction) {
    float difference = std::fmod(wanted - current, 360.0f);
    if (difference < 0) difference += 360;
    if (difference > 180) difference -= 360;  // the other way round is shorter
    return current + difference * fraction;
}

float EaseClearDistance(float current, float clear, float fraction) {
    if (current < 0 || clear <= current) return clear;  // a wall never waits: in at once
    return current + (clear - current) * fraction;
}

void FollowTarget::Start() {
    cam = gameObject().GetComponent<Engine::Camera>();
    camTransform = &transform();
    // the listener rides along at this offset from now on, so what is heard is what is looked at
    for (Engine::Transform* child : transform().children())
        if (auto* listener = child->gameObject().GetComponentInChildren<Engine::AudioListener>()) {
            listener->transform().SetPosition(transform().position() + transform().forward() * distance);
            break;
        }
}

void FollowTarget::LateUpdate() {
    const Engine::SceneObject* followed = target.Get();
    if (!followed) return;
    const Engine::Transform& goal = followed->transform();
    Engine::Transform& own = transform();
    const float dt = device().time.deltaTime;
    const float portrait = PortraitShare();
    const float yaw = DampAngle(own.eulerAngles().y, goal.eulerAngles().y, std::clamp(rotationDamping * dt, 0.0f, 1.0f));
    // the smoothing follows the height the camera would have with nothing in the way
    const float wantedHeight = goal.position().y + Realheight + portraitLift * portrait;
    float height = own.position().y;
    if (clearDistance_ >= 0 && clearDistance_ < fullDistance_) height = freeHeight_;
    height += (wantedHeight - height) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    freeHeight_ = height;
    const Engine::Vec3 back = Engine::QuatFromYaw(yaw) * Engine::Vec3(0, 0, 1);
    Engine::Vec3 free = goal.position() - back * realDistance;
    free.y = height;
    const Engine::Vec3 way = free - goal.position();
    fullDistance_ = glm::length(way);
    const float clear = ClearDistance(goal.position(), free);
    clearDistance_ = EaseClearDistance(clearDistance_, clear, std::clamp(kEaseOut * dt, 0.0f, 1.0f));
    const Engine::Vec3 position =
        fullDistance_ > 0 ? goal.position() + way * (clearDistance_ / fullDistance_) : free;
    own.SetPosition(position);
    own.LookAt(goal.position() + back * (portraitLookAhead * portrait));
}

float FollowTarget::PortraitShare() const {
    const Engine::Screen& screen = Engine::Screen::Of(device());
    if (screen.width <= 0 || screen.height <= 0) return 0;
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    constexpr float kTallest = 9.0f / 16.0f;
    return std::clamp((1.0f - aspect) / (1.0f - kTallest), 0.0f, 1.0f);
}

float FollowTarget::ClearDistance(Engine::Vec3 from, Engine::Vec3 to) const {
    const Engine::Vec3 way = to - from;
    const float length = glm::length(way);
    if (length <= kNearest) return length;
    const auto* physics = device().FindService<Engine::PhysicsWorld>();
    if (!physics) return length;
    // walls and covers are on the default layer; characters and pick-ups never push the camera
    const auto hit = physics->SphereCast(from, kProbeRadius, way, length,
                                                                Engine::LayerMask::Of(Engine::Layers::Default),
                                                                Engine::QueryTriggers::Ignore);
    if (!hit) return length;
    return std::clamp(hit->distance - kWallGap, kNearest, length);
}

void FollowTarget::HideMask(bool shouldHide) {
    Engine::Camera* camera = cam ? cam.Get() : gameObject().GetComponent<Engine::Camera>();
    if (!camera) return;
    if (shouldHide)
        camera->cullingMask &= ~respawnMask.value;
    else
        camera->cullingMask |= respawnMask.value;
}

namespace {
/// A layer mask as a number, or as a list of layer names.
Engine::LayerMask ReadLayerMask(const nlohmann::json& j, std::string_view key) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    const std::string field = "field \"" + std::string(key) + "\"";
    if (it->is_number_unsigned() && it->get<uint64_t>() <= 0xffffffffu) return Engine::LayerMask(it->get<uint32_t>());
    if (!it->is_array()) throw Engine::SceneFileError(field + " must be a 32-bit mask or a list of layer names");
    Engine::LayerMask mask;
    for (const auto& name : *it) {
        const int layer = name.is_string() ? Engine::Layers::NameToLayer(name.get<std::string>()) : -1;
        if (layer < 0) throw Engine::SceneFileError(field + " names an unknown layer: " + name.dump());
        mask = mask | Engine::LayerMask::Of(layer);
    }
    return mask;
}
}  // namespace

void FollowTarget::RegisterComponent() {
    // { "type": "FollowTarget", "distance": 20, "Realheight": 1, "realDistance": 2, "respawnMask": ["Player"] }
    Engine::ComponentFactory::Register("FollowTarget", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                          Engine::SceneLoadContext&) {
        const Engine::LayerMask mask = ReadLayerMask(j, "respawnMask");
        auto& follow = obj.AddComponent<FollowTarget>();
        follow.respawnMask = mask;
        follow.distance = Engine::ReadFloat(j, "distance", follow.distance);
        follow.Realheight = Engine::ReadFloat(j, "Realheight", follow.Realheight);
        follow.realDistance = Engine::ReadFloat(j, "realDistance", follow.realDistance);
    });
}

}  // namespace Ruckmoor
