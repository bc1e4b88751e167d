/*
 * Enrols a scene's look with its device while enabled, for the renderer to find.
 */
#include "engine/render/Environment.h"

#include "engine/render/RenderRegistry.h"

namespace Engine {

void Environment::OnEnable() { AddUnique(RenderRegistry::Of(device()).environments, this); }
void Environment::OnDisable() { RemoveItem(RenderRegistry::Of(device()).environments, this); }

}  // namespace Engine
