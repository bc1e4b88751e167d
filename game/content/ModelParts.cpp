/*
 * Turns tables of parts into scene objects: each row becomes a child object with its own local
 * position, rotation and scale, plus a mesh and a palette material unless it is a bare pivot.
 * Parents are resolved by name among the parts built so far, so the order of the rows matters. The
 * returned model only points into the scene, and the materials come from one cache shared by all
 * models.
 */
#include "game/content/ModelParts.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/core/Device.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Ruckmoor {

namespace {
struct PaintRow {
    Paint paint;
    const char* name;
    glm::vec4 color;
};
// Colours are linear RGB; the team parts start neutral and take the team colour when named.
constexpr std::array<PaintRow, 18> kPalette = {{
    {Paint::Team, "Uniform", {0.62f, 0.60f, 0.50f, 1}},
    {Paint::Skin, "Skin", {0.86f, 0.64f, 0.50f, 1}},
    {Paint::Fatigues, "Fatigues", {0.24f, 0.26f, 0.22f, 1}},
    {Paint::Gear, "Gear", {0.33f, 0.31f, 0.24f, 1}},
    {Paint::Boots, "Boots", {0.12f, 0.10f, 0.09f, 1}},
    {Paint::Gunmetal, "Gunmetal", {0.17f, 0.18f, 0.20f, 1}},
    {Paint::Visor, "Visor", {0.05f, 0.07f, 0.10f, 1}},
    {Paint::Wood, "Wood", {0.45f, 0.27f, 0.13f, 1}},
    {Paint::Energy, "Energy", {0.35f, 1.00f, 0.55f, 1}},
    {Paint::Rust, "Rust", {0.78f, 0.40f, 0.15f, 1}},
    {Paint::Olive, "Olive", {0.36f, 0.40f, 0.20f, 1}},
    {Paint::Signal, "Signal", {0.95f, 0.18f, 0.12f, 1}},
    {Paint::Brass, "Brass", {0.85f, 0.68f, 0.25f, 1}},
    {Paint::Medic, "Medic", {0.86f, 0.10f, 0.12f, 1}},
    {Paint::Bandage, "Bandage", {0.95f, 0.95f, 0.92f, 1}},
    {Paint::Aegis, "Aegis", {0.16f, 0.42f, 0.95f, 1}},
    {Paint::AegisGlow, "AegisGlow", {0.55f, 0.90f, 1.00f, 1}},
    {Paint::Stone, "Stone", {0.48f, 0.47f, 0.44f, 1}},
}};
}  // namespace

// The first call fills the cache, with each material at the index of its palette row. The lookup
// compares paints instead of indexing by enum value, because None shifts them by one: Team is 1
// but sits in row 0. None has no row and gives nullptr.
std::shared_ptr<Engine::Material> PaintMaterial(Paint paint) {
    static const std::array<std::shared_ptr<Engine::Material>, kPalette.size()> materials = [] {
        std::array<std::shared_ptr<Engine::Material>, kPalette.size()> m;
        for (size_t i = 0; i < kPalette.size(); ++i) m[i] = Engine::Material::Create(kPalette[i].name, kPalette[i].color);
        return m;
    }();
    for (size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i].paint == paint) return materials[i];
    return nullptr;
}

Engine::SceneObject& BuiltModel::Find(std::string_view name) const {
    for (const auto& [n, obj] : parts)
        if (n == name) return *obj;
    throw std::logic_error("model has no part \"" + std::string(name) + "\"");
}

BuiltModel BuildModel(Engine::SceneObject& root, std::span<const ModelPart> rows) {
    BuiltModel model;
    Engine::Device& device = root.device();
    for (const ModelPart& row : rows) {
        // A parent listed later, or a row naming itself, is not in the model yet, so Find throws;
        // the parts already created stay under the root.
        Engine::SceneObject* parent = row.parent.empty() ? &root : &model.Find(row.parent);
        Engine::SceneObject& part = device.CreateObject(std::string(row.name), parent);
        part.transform().SetLocalPosition(row.position);
        part.transform().SetLocalRotation(Engine::QuatFromEuler(row.euler));
        part.transform().SetLocalScale(row.scale);
        if (row.paint != Paint::None) {
            auto& renderer = part.AddComponent<Engine::MeshRenderer>();
            renderer.mesh = Engine::Mesh::Primitive(row.mesh);
            renderer.material = PaintMaterial(row.paint);
            if (row.paint == Paint::Team) model.teamRenderers.push_back(&renderer);
        }
        // Keeps a view of the name, not a copy, so the table's characters must outlive the model.
        model.parts.emplace_back(row.name, &part);
    }
    return model;
}

}  // namespace Ruckmoor
