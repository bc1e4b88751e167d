/*
 * Lists a light in its device's render registry while the light is enabled.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"

namespace Engine {

void Light::OnEnable() { AddUnique(RenderRegistry::Of(device()).lights, this); }
void Light::OnDisable() { RemoveItem(RenderRegistry::Of(device()).lights, this); }

}  // namespace Engine
