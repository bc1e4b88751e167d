#pragma once
// Draws a mesh at its object's pose with a material's colour, when its object's layer is in the
// camera's culling mask. Soldiers' body parts are mesh renderers too; their team material is
// assigned at run time. Flat things on the floor (markings, pads) cast no shadow worth drawing.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshRenderer : public Component {
public:
    std::shared_ptr<const Mesh> mesh = Mesh::Primitive(PrimitiveType::Box);
    std::shared_ptr<Material> material = Material::Create("Default", {0.8f, 0.8f, 0.8f, 1});
    bool castShadows = true;

    void OnEnable() override;
    void OnDisable() override;
};

/// Renderers of animated characters; drawn the same way (poses move their parts' transforms).
using SkinnedMeshRenderer = MeshRenderer;

}  // namespace Engine
