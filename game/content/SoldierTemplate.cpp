#include "game/content/SoldierTemplate.h"

#include "engine/core/Device.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Player.h"

namespace Ruckmoor {

namespace {
void BuildSoldier(Engine::SceneObject& root) {
    using T = SoldierTuning;
    root.SetLayer(Engine::Layers::Player);
    root.AddComponent<Engine::NetworkObject>();
    auto& capsule = root.AddComponent<Engine::CapsuleCollider>();
    capsule.radius = T::capsuleRadius;
    capsule.height = T::capsuleHeight;
    capsule.center = {0, T::capsuleHeight / 2, 0};
    root.AddComponent<Engine::Rigidbody>().isKinematic = true;
    root.AddComponent<Engine::NetworkTransform>().sendRate = T::transformSendRate;
    root.AddComponent<Player>();

    Engine::Device& device = root.device();
    auto& turret = device.CreateObject("Turret", &root);
    turret.transform().SetLocalPosition({0, T::turretHeight, 0});
    auto& muzzle = device.CreateObject("ShotPos", &turret);
    muzzle.transform().SetLocalPosition({0, 0, T::muzzleForward});
}
}  // namespace

const Engine::Template& SoldierTemplate() {
    static const Engine::Template soldier("Soldier", BuildSoldier);
    return soldier;
}

}  // namespace Ruckmoor
