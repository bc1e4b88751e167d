#include "game/content/AimIndicatorTemplate.h"

#include <array>

#include "engine/core/SceneObject.h"
#include "game/content/ModelParts.h"
#include "game/ui/WorldHudLayer.h"

namespace Ruckmoor {

namespace {
using Engine::PrimitiveType;
using T = AimIndicatorTuning;
using V = Engine::Vec3;
constexpr V kAcross(T::tickLength, T::tickWidth, T::tickWidth), kUpright(T::tickWidth, T::tickLength, T::tickWidth);

const std::array kMarkerRows = std::to_array<ModelPart>({
    {"Marker", "", Paint::None, PrimitiveType::Box, V(0, T::lift, 0)},
    {"Dot", "Marker", Paint::Energy, PrimitiveType::Sphere, V(0), V(T::dotSize)},
    {"TickLeft", "Marker", Paint::Energy, PrimitiveType::Box, V(-T::tickOffset, 0, 0), kAcross},
    {"TickRight", "Marker", Paint::Energy, PrimitiveType::Box, V(T::tickOffset, 0, 0), kAcross},
    {"TickUp", "Marker", Paint::Energy, PrimitiveType::Box, V(0, T::tickOffset, 0), kUpright},
    {"TickDown", "Marker", Paint::Energy, PrimitiveType::Box, V(0, -T::tickOffset, 0), kUpright},
});

void BuildMarker(Engine::SceneObject& root) {
    root.SetLayer(kWorldHudLayer);
    for (const auto& [name, part] : BuildModel(root, kMarkerRows).parts) part->SetLayer(kWorldHudLayer);
}
}  // namespace

const Engine::Template& AimIndicatorTemplate() {
    static const Engine::Template marker("AimIndicator", BuildMarker);
    return marker;
}

}  // namespace Ruckmoor
