/*
 * Lists a mesh renderer in its device's render registry while it is enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderRegistry.h"

namespace Engine {

void MeshRenderer::OnEnable() { AddUnique(RenderRegistry::Of(device()).meshRenderers, this); }
void MeshRenderer::OnDisable() { RemoveItem(RenderRegistry::Of(device()).meshRenderers, this); }

}  // namespace Engine
