#include "game/presentation/FollowTarget.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/Layers.h"

namespace Ruckmoor {

float DampAngle(float current, float wanted, float fraction) {
    float difference = std::fmod(wanted - current, 360.0f);
    if (difference < 0) difference += 360;
    if (difference > 180) difference -= 360;  // the other way round is shorter
    return current + difference * fraction;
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
    const float yaw = DampAngle(own.eulerAngles().y, goal.eulerAngles().y, std::clamp(rotationDamping * dt, 0.0f, 1.0f));
    float height = own.position().y;
    height += (goal.position().y + Realheight - height) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    Engine::Vec3 position = goal.position() - Engine::QuatFromYaw(yaw) * Engine::Vec3(0, 0, 1) * realDistance;
    position.y = height;
    own.SetPosition(position);
    own.LookAt(goal.position());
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
