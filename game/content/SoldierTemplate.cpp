#include "game/content/GameSounds.h"
#include "game/content/SoldierTemplate.h"

#include <array>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/combat/Player.h"
#include "game/combat/PoseGuard.h"
#include "game/combat/SoldierStates.h"
#include "game/content/BulletTemplates.h"
#include "game/content/EffectTemplates.h"
#include "game/content/ModelParts.h"
#include "game/content/WeaponModels.h"
#include "game/ui/WorldHudLayer.h"

namespace Ruckmoor {

namespace {
using Engine::PrimitiveType;
using V = Engine::Vec3;
constexpr PrimitiveType kBox = PrimitiveType::Box, kCapsule = PrimitiveType::Capsule, kCyl = PrimitiveType::Cylinder,
                        kSphere = PrimitiveType::Sphere;
constexpr float kWaist = SoldierTuning::turretHeight - 0.72f;  // where the upper body bends

// The rig parts the animation poses move are "Body", "Head", "ArmL", "ArmR", "LegL", "LegR":
// pivots at the joints, meshes below them. Team parts take the team colour.
const std::array kBodyRows = std::to_array<ModelPart>({
    {"Hips", "", Paint::None, kBox, V(0, 1.0f, 0)},
    {"Pelvis", "Hips", Paint::Fatigues, kBox, V(0, -0.02f, 0), V(0.44f, 0.2f, 0.26f)},
    {"Belt", "Hips", Paint::Gear, kBox, V(0, 0.07f, 0), V(0.47f, 0.07f, 0.29f)},
    {"LegL", "Hips", Paint::None, kBox, V(-0.12f, -0.06f, 0)},
    {"ThighL", "LegL", Paint::Fatigues, kCapsule, V(0, -0.22f, 0), V(0.22f, 0.23f, 0.23f)},
    {"KneeL", "LegL", Paint::Gear, kBox, V(0, -0.44f, 0.08f), V(0.14f, 0.1f, 0.06f)},
    {"ShinL", "LegL", Paint::Fatigues, kCapsule, V(0, -0.62f, 0), V(0.19f, 0.2f, 0.2f)},
    {"BootL", "LegL", Paint::Boots, kBox, V(0, -0.88f, 0.05f), V(0.19f, 0.13f, 0.32f)},
    {"LegR", "Hips", Paint::None, kBox, V(0.12f, -0.06f, 0)},
    {"ThighR", "LegR", Paint::Fatigues, kCapsule, V(0, -0.22f, 0), V(0.22f, 0.23f, 0.23f)},
    {"KneeR", "LegR", Paint::Gear, kBox, V(0, -0.44f, 0.08f), V(0.14f, 0.1f, 0.06f)},
    {"ShinR", "LegR", Paint::Fatigues, kCapsule, V(0, -0.62f, 0), V(0.19f, 0.2f, 0.2f)},
    {"BootR", "LegR", Paint::Boots, kBox, V(0, -0.88f, 0.05f), V(0.19f, 0.13f, 0.32f)},

    {"Turret", "", Paint::None, kBox, V(0, SoldierTuning::turretHeight, 0)},
    {"Body", "Turret", Paint::None, kBox, V(0, kWaist - SoldierTuning::turretHeight, 0)},
    {"Torso", "Body", Paint::Team, kBox, V(0, 0.34f, 0), V(0.5f, 0.56f, 0.28f)},
    {"Shoulders", "Body", Paint::Team, kCapsule, V(0, 0.58f, 0), V(0.2f, 0.34f, 0.26f), V(0, 0, 90)},
    {"Vest", "Body", Paint::Gear, kBox, V(0, 0.3f, 0.01f), V(0.56f, 0.34f, 0.34f)},
    {"PouchL", "Body", Paint::Olive, kBox, V(-0.15f, 0.2f, 0.19f), V(0.12f, 0.12f, 0.06f)},
    {"PouchM", "Body", Paint::Olive, kBox, V(0, 0.2f, 0.19f), V(0.12f, 0.12f, 0.06f)},
    {"PouchR", "Body", Paint::Olive, kBox, V(0.15f, 0.2f, 0.19f), V(0.12f, 0.12f, 0.06f)},
    {"Pack", "Body", Paint::Olive, kBox, V(0, 0.36f, -0.23f), V(0.34f, 0.36f, 0.16f)},
    {"PackBand", "Body", Paint::Team, kBox, V(0, 0.38f, -0.31f), V(0.36f, 0.12f, 0.03f)},  // the team seen from behind
    {"PackRoll", "Body", Paint::Fatigues, kCyl, V(0, 0.64f, -0.24f), V(0.12f, 0.2f, 0.12f), V(0, 0, 90)},
    {"Head", "Body", Paint::None, kBox, V(0, 0.68f, 0)},
    {"Neck", "Head", Paint::Skin, kCyl, V(0, 0.03f, 0), V(0.13f, 0.05f, 0.13f)},
    {"Face", "Head", Paint::Skin, kSphere, V(0, 0.15f, 0.01f), V(0.24f, 0.27f, 0.25f)},
    {"Helmet", "Head", Paint::Team, kSphere, V(0, 0.21f, -0.01f), V(0.32f, 0.24f, 0.34f)},
    {"HelmetRim", "Head", Paint::Gear, kCyl, V(0, 0.19f, 0), V(0.34f, 0.012f, 0.36f)},
    {"Goggles", "Head", Paint::Visor, kBox, V(0, 0.16f, 0.12f), V(0.2f, 0.06f, 0.04f)},
    {"ArmL", "Body", Paint::None, kBox, V(-0.33f, 0.56f, 0), V(1), V(-58, 0, 35)},  // reaching for the foregrip
    {"ShoulderPadL", "ArmL", Paint::Gear, kSphere, V(0, -0.02f, 0), V(0.2f, 0.14f, 0.2f)},
    {"UpperArmL", "ArmL", Paint::Team, kCapsule, V(0, -0.16f, 0), V(0.15f, 0.17f, 0.15f)},
    {"ForearmL", "ArmL", Paint::Fatigues, kCapsule, V(0, -0.4f, 0), V(0.13f, 0.14f, 0.13f)},
    {"HandL", "ArmL", Paint::Skin, kSphere, V(0, -0.55f, 0), V(0.12f)},
    {"ArmR", "Body", Paint::None, kBox, V(0.33f, 0.56f, 0), V(1), V(-29, 0, -27)},  // on the grip
    {"ShoulderPadR", "ArmR", Paint::Gear, kSphere, V(0, -0.02f, 0), V(0.2f, 0.14f, 0.2f)},
    {"UpperArmR", "ArmR", Paint::Team, kCapsule, V(0, -0.16f, 0), V(0.15f, 0.17f, 0.15f)},
    {"ForearmR", "ArmR", Paint::Fatigues, kCapsule, V(0, -0.4f, 0), V(0.13f, 0.14f, 0.13f)},
    {"HandR", "ArmR", Paint::Skin, kSphere, V(0, -0.55f, 0), V(0.12f)},
    {"Weapons", "Body", Paint::None, kBox, V(0.1f, 0.22f, 0.26f)},
    // the muzzle of the rifle in the turret's frame: bullets leave level at chest height
    {"ShotPos", "Turret", Paint::None, kBox, V(0.1f, kWaist - SoldierTuning::turretHeight + 0.24f, 0.98f)},
});

// Name, health and shield above the head, as widgets the HUD's overlay shows (HudOverlay). The
// health bar is also the bar the local player's overhead display empties.
void AddOverhead(Engine::SceneObject& root, Player& player) {
    using T = SoldierTuning;
    namespace UI = Engine::UiFactory;
    auto& canvas = UI::CreateWorldCanvas(root, "Overhead", {200, 64}, T::overheadScale);
    canvas.transform().SetLocalPosition({0, T::overheadHeight, 0});
    canvas.gameObject().SetLayer(kWorldHudLayer);  // hidden with the rest of the world's HUD while dead
    // the HUD's overlay draws the name and the bars from these widgets, where it can keep them
    // off walls, apart from each other and on the screen; the canvas itself is never painted
    canvas.SetEnabled(false);
    Engine::SceneObject& panel = canvas.gameObject();
    auto& label = UI::CreateText(panel, "Label", Engine::UiLayout::At({0.5f, 1}, {200, 30}), "", 26);
    label.alignment = Engine::TextAnchor::MiddleCenter;
    label.color = {1, 1, 1, 1};
    auto& health = UI::CreateSlider(panel, "HealthBar", Engine::UiLayout::At({0.5f, 0.5f}, {120, 12}, {0, -6}), 0, 1, 1);
    health.color = {0, 0, 0, 0};
    health.fillColor = {0.42f, 0.92f, 0.32f, 0.95f};
    health.interactable = false;
    auto& shield = UI::CreateSlider(panel, "ShieldBar", Engine::UiLayout::At({0.5f, 0.5f}, {120, 7}, {0, -19}), 0,
                                    T::shieldBarRange, 0);
    shield.color = {0, 0, 0, 0};
    shield.fillColor = {0.35f, 0.8f, 1.0f, 0.95f};
    shield.interactable = false;
    player.label = &label;
    player.healthSlider = &health;
    player.HideHud = &health;
    player.shieldSlider = &shield;
}

}  // namespace

BuiltModel BuildSoldierModel(Engine::SceneObject& root) {
    std::vector<ModelPart> rows(kBodyRows.begin(), kBodyRows.end());
    const auto weapons = WeaponModels::Rows();
    rows.insert(rows.end(), weapons.begin(), weapons.end());
    BuiltModel model = BuildModel(root, rows);
    for (std::string_view gun : WeaponModels::switchable) model.Find(gun).SetActive(false);
    return model;
}

Engine::Animator& AddSoldierAnimator(Engine::SceneObject& root, float idlePhase) {
    using T = SoldierTuning;
    auto& anim = root.AddComponent<Engine::Animator>();
    anim.AddState(std::string(SoldierStates::idle), Engine::Pose::Idle, T::idleLength);
    anim.AddState(std::string(SoldierStates::walk), Engine::Pose::Walk, T::walkLength);
    anim.AddState(std::string(SoldierStates::shoot), Engine::Pose::Shoot, T::shootLength, false);
    anim.AddState(std::string(SoldierStates::dead), Engine::Pose::Dead, T::deadLength, false);
    anim.SetExitState(SoldierStates::shoot, std::string(SoldierStates::idle));
    anim.Play(SoldierStates::idle, 0, idlePhase);
    return anim;
}

void BuildSoldier(Engine::SceneObject& root, const std::function<Player&(Engine::SceneObject&)>& addCharacter) {
    using T = SoldierTuning;
    root.SetLayer(kPlayerLayer);
    root.AddComponent<Engine::NetworkObject>();
    auto& capsule = root.AddComponent<Engine::CapsuleCollider>();
    capsule.radius = T::capsuleRadius;
    capsule.height = T::capsuleHeight;
    capsule.center = {0, T::capsuleHeight / 2 + T::capsuleLift, 0};
    root.AddComponent<Engine::Rigidbody>().isKinematic = true;
    root.AddComponent<Engine::NetworkTransform>().sendRate = T::transformSendRate;
    Player& player = addCharacter(root);

    const BuiltModel model = BuildSoldierModel(root);
    player.turret = &model.Find("Turret").transform();
    player.shotPos = &model.Find("ShotPos").transform();
    player.specialWeapon = &model.Find(WeaponModels::special);
    player.machineGun_sgs = &model.Find(WeaponModels::sgs);
    player.machineGun_ak47 = &model.Find(WeaponModels::ak47);
    player.machineGun_sheller = &model.Find(WeaponModels::sheller);
    for (Engine::MeshRenderer* r : model.teamRenderers) player.renderers.emplace_back(r);
    player.bullets = BulletTemplates();
    player.shotClip = GameSounds::Shot();
    player.explosionClip = GameSounds::Explosion();
    player.shotFX = &MuzzleFlashTemplate();
    player.explosionFX = &ExplosionTemplate();
    player.anim = &AddSoldierAnimator(root);
    AddOverhead(root, player);
}

const Engine::Template& SoldierTemplate() {
    static const Engine::Template soldier("Soldier", [](Engine::SceneObject& root) {
        BuildSoldier(root, [](Engine::SceneObject& r) -> Player& { return r.AddComponent<Player>(); });
        root.AddComponent<PoseGuard>();  // a human's poses come from its owner's device
    });
    return soldier;
}

}  // namespace Ruckmoor
