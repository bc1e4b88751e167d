#pragma once
// Procedural models as tables: each row is one part (a pivot or a primitive mesh) placed under
// an earlier row or the model's root, painted from a shared palette. Templates build soldiers,
// weapons and bullets this way, so a model reads as a list of its pieces.
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace Engine {
class Material;
class MeshRenderer;
class SceneObject;
}  // namespace Engine

namespace Ruckmoor {

/// Paints of the palette. Team parts take the team's material once the character is named.
/// The last row paints the pickups: medic red and bandage white, shield blues, pad stone.
enum class Paint {
    None, Team, Skin, Fatigues, Gear, Boots, Gunmetal, Visor, Wood, Energy, Rust, Olive, Signal, Brass,
    Medic, Bandage, Aegis, AegisGlow, Stone
};

struct ModelPart {
    std::string_view name;
    std::string_view parent;  ///< an earlier row, or empty for the model's root
    Paint paint;              ///< None: a pivot without a mesh
    Engine::PrimitiveType mesh;
    Engine::Vec3 position;    ///< local, in the parent's space
    Engine::Vec3 scale{1};
    Engine::Vec3 euler{0};    ///< [Units: degrees] local rotation
};

struct BuiltModel {
    std::vector<std::pair<std::string_view, Engine::SceneObject*>> parts;
    std::vector<Engine::MeshRenderer*> teamRenderers;  ///< in row order
    /// The part of that name; throws std::logic_error for a name the table lacks.
    Engine::SceneObject& Find(std::string_view name) const;
};

/// The shared material of a paint (one per process; never changed after creation).
std::shared_ptr<Engine::Material> PaintMaterial(Paint paint);

/// Builds the rows under `root` in order. A row naming an unknown parent throws std::logic_error.
BuiltModel BuildModel(Engine::SceneObject& root, std::span<const ModelPart> rows);

}  // namespace Ruckmoor
