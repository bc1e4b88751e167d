#include "game/content/CollectibleTemplates.h"

#include <stdexcept>
#include <string>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/Layers.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/collectibles/AKPowerupBullet.h"
#include "game/collectibles/CollectibleTeam.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/collectibles/PowerupHealth.h"
#include "game/collectibles/PowerupShield.h"
#include "game/collectibles/SgsPowerupBullet.h"
#include "game/collectibles/ShellerGunPowerupBullet.h"
#include "game/content/GameSounds.h"
#include "game/content/ModelParts.h"
#include "game/content/TemplateList.h"
#include "game/content/WeaponModels.h"
#include "game/presentation/PickupMotion.h"

namespace Ruckmoor {

namespace {
using Engine::PrimitiveType;
using V = Engine::Vec3;
constexpr PrimitiveType kBox = PrimitiveType::Box, kCyl = PrimitiveType::Cylinder, kSphere = PrimitiveType::Sphere;

// The idle motion of power-ups (turn, bob) and of a flag's cloth (sway).
constexpr float kSpinSpeed = 90, kBobHeight = 0.25f, kBobPeriod = 2.2f;
constexpr float kSwayAngle = 14, kSwayPeriod = 2.6f;
constexpr float kFloatHeight = 1.0f;  ///< [Units: world units] where a power-up hovers
constexpr float kHoverScale = 1.3f;   ///< what hovers, large enough to read across the arena
constexpr float kWeaponScale = 1.8f;  ///< a gun on display (times the hover's), larger than in hands

// The root of every collectible: networked, on its layer, with a trigger reaching the soldiers.
void BuildCollectibleRoot(Engine::SceneObject& root, float reach) {
    root.SetLayer(kCollectibleLayer);
    root.AddComponent<Engine::NetworkObject>();
    auto& trigger = root.AddComponent<Engine::SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = reach;
    trigger.center = {0, reach, 0};
}

// A stone pad with a ring in the power-up's colour, and the hovering part that turns and bobs.
Engine::SceneObject& BuildPad(Engine::SceneObject& root, Paint glow) {
    const ModelPart rows[] = {
        {"Pad", "", Paint::Stone, kCyl, V(0, 0.03f, 0), V(1.8f, 0.03f, 1.8f)},
        {"Ring", "", glow, kCyl, V(0, 0.05f, 0), V(1.5f, 0.03f, 1.5f)},
        {"Hub", "", Paint::Stone, kCyl, V(0, 0.06f, 0), V(1.15f, 0.03f, 1.15f)},
        {"Float", "", Paint::None, kBox, V(0, kFloatHeight, 0), V(kHoverScale)},
    };
    Engine::SceneObject& hover = BuildModel(root, rows).Find("Float");
    auto& motion = hover.AddComponent<PickupMotion>();
    motion.spinSpeed = kSpinSpeed;
    motion.bobHeight = kBobHeight;
    motion.period = kBobPeriod;
    return hover;
}

template <class Rule>
Rule& AddPowerup(Engine::SceneObject& root, const CollectibleTuning& t) {
    BuildCollectibleRoot(root, kPowerupReach);
    auto& rule = root.AddComponent<Rule>();
    rule.amount = t.amount;
    rule.useClip = GameSounds::Pickup();
    return rule;
}

void BuildHealth(Engine::SceneObject& root, const CollectibleTuning& t) {
    AddPowerup<PowerupHealth>(root, t);
    const ModelPart kit[] = {
        {"Kit", "", Paint::Bandage, kBox, V(0), V(0.72f, 0.72f, 0.34f)},
        {"CrossUp", "", Paint::Medic, kBox, V(0), V(0.17f, 0.52f, 0.38f)},
        {"CrossAcross", "", Paint::Medic, kBox, V(0), V(0.52f, 0.17f, 0.38f)},
    };
    BuildModel(BuildPad(root, Paint::Medic), kit);
}

void BuildShield(Engine::SceneObject& root, const CollectibleTuning& t) {
    AddPowerup<PowerupShield>(root, t);
    const ModelPart plate[] = {
        {"Plate", "", Paint::Aegis, kBox, V(0), V(0.7f, 0.86f, 0.12f)},
        {"Tip", "", Paint::Aegis, kBox, V(0, -0.43f, 0), V(0.5f, 0.5f, 0.12f), V(0, 0, 45)},
        {"Rim", "", Paint::AegisGlow, kBox, V(0, 0.43f, 0), V(0.76f, 0.08f, 0.15f)},
        {"Boss", "", Paint::AegisGlow, kSphere, V(0, 0.02f, 0.06f), V(0.3f, 0.3f, 0.16f)},
    };
    BuildModel(BuildPad(root, Paint::AegisGlow), plate);
}

// The glow of the pad under a weapon power-up, by the weapon's model (the gun on the pad is the
// model the soldier shows).
struct WeaponLook {
    std::string_view model;  ///< root part of WeaponModels
    Paint glow;
};
constexpr WeaponLook kWeaponLooks[] = {
    {WeaponModels::special, Paint::Energy},
    {WeaponModels::sgs, Paint::Rust},
    {WeaponModels::ak47, Paint::Brass},
    {WeaponModels::sheller, Paint::Signal},
};

const WeaponLook& LookOf(int bulletIndex) {
    const Weapon* weapon = FindWeapon(bulletIndex);
    for (const WeaponLook& look : kWeaponLooks)
        if (weapon && look.model == weapon->model) return look;
    throw std::logic_error("no weapon model for bullet type " + std::to_string(bulletIndex));
}

// The rows of one weapon model, centred on its grip, under a scaled holder.
std::vector<ModelPart> WeaponRows(std::string_view model) {
    std::vector<ModelPart> rows = {{"Weapons", "", Paint::None, kBox, V(0, 0, -0.3f * kWeaponScale), V(kWeaponScale)}};
    for (const ModelPart& row : WeaponModels::Rows()) {
        if (row.name == model) {
            ModelPart root = row;
            root.position = V(0);
            rows.push_back(root);
        } else if (row.parent == model) {
            rows.push_back(row);
        }
    }
    return rows;
}

template <class Rule>
void BuildWeapon(Engine::SceneObject& root, const CollectibleTuning& t) {
    AddPowerup<Rule>(root, t).bulletIndex = t.bulletIndex;
    const WeaponLook& look = LookOf(t.bulletIndex);
    BuildModel(BuildPad(root, look.glow), WeaponRows(look.model));
}

// A pole on a stone foot with a cloth in the team's colour that sways in the wind.
void BuildFlag(Engine::SceneObject& root, const CollectibleTuning& t) {
    BuildCollectibleRoot(root, kFlagReach);
    auto& flag = root.AddComponent<CollectibleTeam>();
    flag.teamIndex = t.teamIndex;
    flag.useClip = GameSounds::Flag();
    flag.captureClip = GameSounds::Flag();
    const ModelPart rows[] = {
        {"Foot", "", Paint::Stone, kCyl, V(0, 0.08f, 0), V(0.9f, 0.08f, 0.9f)},
        {"Pole", "", Paint::Gunmetal, kCyl, V(0, 1.35f, 0), V(0.09f, 1.3f, 0.09f)},
        {"Finial", "", Paint::Brass, kSphere, V(0, 2.7f, 0), V(0.18f)},
        {"ClothPivot", "", Paint::None, kBox, V(0, 2.25f, 0)},
        {"Cloth", "ClothPivot", Paint::Team, kBox, V(0.65f, 0, 0), V(1.25f, 0.8f, 0.05f)},
    };
    const BuiltModel model = BuildModel(root, rows);
    flag.targetRenderer = model.teamRenderers.front();
    flag.baseDisc = &model.Find("Foot");
    flag.baseMaterial = PaintMaterial(Paint::Team);
    auto& sway = model.Find("ClothPivot").AddComponent<PickupMotion>();
    sway.swayAngle = kSwayAngle;
    sway.period = kSwayPeriod;
}

struct Builder {
    std::string_view name;
    void (*build)(Engine::SceneObject&, const CollectibleTuning&);
};
constexpr Builder kBuilders[] = {
    {"PowerupHealth", BuildHealth},
    {"PowerupShield", BuildShield},
    {"PowerupBullet", BuildWeapon<PowerupBullet>},
    {"SgsPowerupBullet", BuildWeapon<SgsPowerupBullet>},
    {"AKPowerupBullet", BuildWeapon<AKPowerupBullet>},
    {"ShellerGunPowerupBullet", BuildWeapon<ShellerGunPowerupBullet>},
    {"FlagTeam0", BuildFlag},
    {"FlagTeam1", BuildFlag},
};

auto BuilderOf(std::string_view name) {
    for (const Builder& b : kBuilders)
        if (b.name == name) return b.build;
    throw std::logic_error("no builder for collectible template " + std::string(name));
}

void BuildCollectible(Engine::SceneObject& root, const CollectibleTuning& t) { BuilderOf(t.name)(root, t); }

void RegisterSpawnerLoader() {
    Engine::ComponentFactory::Register("ObjectSpawner", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                           Engine::SceneLoadContext&) {
        const std::string name = Engine::ReadString(j, "template");
        const Engine::Template* prefab = Engine::TemplateRegistry::Find(name);
        if (!prefab) Engine::LogError("ObjectSpawner: unknown template \"" + name + "\"", obj.name());
        const CollectibleTuning* row = FindCollectibleTuning(name);
        const int fallback = row ? row->respawnTime : 10;
        int respawnTime = Engine::ReadInt(j, "respawnTime", fallback);
        if (respawnTime < 0) {
            Engine::LogError("ObjectSpawner: respawnTime " + std::to_string(respawnTime) + " is negative; " +
                                 std::to_string(fallback) + " s is used",
                             obj.name());
            respawnTime = fallback;
        }
        auto& spawner = obj.AddComponent<ObjectSpawner>();
        spawner.prefab = prefab;
        spawner.respawn = Engine::ReadBool(j, "respawn", true);
        spawner.respawnTime = respawnTime;
        spawner.flagTeam = row ? row->teamIndex : -1;
    });
}
}  // namespace

const CollectibleTuning* FindCollectibleTuning(std::string_view name) {
    for (const CollectibleTuning& t : kCollectibleTuning)
        if (t.name == name) return &t;
    return nullptr;
}

const std::vector<const Engine::Template*>& CollectibleTemplates() {
    static const TemplateList collectibles = [] {
        for (const CollectibleTuning& t : kCollectibleTuning) BuilderOf(t.name);  // a row without a builder fails here
        return TemplateList(kCollectibleTuning, BuildCollectible);
    }();
    return collectibles.all();
}

void RegisterCollectibleContent() {
    for (const Engine::Template* t : CollectibleTemplates()) Engine::TemplateRegistry::Register(*t);
    Engine::Layers::SetName(kCollectibleLayer, "Collectible");
    RegisterSpawnerLoader();
}

}  // namespace Ruckmoor
