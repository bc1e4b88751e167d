#include "game/content/SoldierTemplate.h"

#include "engine/core/Device.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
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
    auto& body = device.CreateObject("Body", &root);
    body.transform().SetLocalPosition(capsule.center);
    body.transform().SetLocalScale({T::capsuleRadius * 2, T::capsuleHeight / 2, T::capsuleRadius * 2});
    auto& bodyRenderer = body.AddComponent<Engine::MeshRenderer>();
    bodyRenderer.mesh = Engine::Mesh::Primitive(Engine::PrimitiveType::Capsule);
    bodyRenderer.material = Engine::Material::Create("SoldierBody", {0.78f, 0.74f, 0.62f, 1});
    auto& turret = device.CreateObject("Turret", &root);
    turret.transform().SetLocalPosition({0, T::turretHeight, 0});
    auto& muzzle = device.CreateObject("ShotPos", &turret);
    muzzle.transform().SetLocalPosition({0, 0, T::muzzleForward});
    auto& barrel = device.CreateObject("Barrel", &turret);
    barrel.transform().SetLocalPosition({0, 0, T::muzzleForward / 2});
    barrel.transform().SetLocalScale({0.18f, 0.18f, T::muzzleForward});
    auto& barrelRenderer = barrel.AddComponent<Engine::MeshRenderer>();
    barrelRenderer.material = Engine::Material::Create("SoldierBarrel", {0.2f, 0.2f, 0.22f, 1});
}
}  // namespace

const Engine::Template& SoldierTemplate() {
    static const Engine::Template soldier("Soldier", BuildSoldier);
    return soldier;
}

}  // namespace Ruckmoor
