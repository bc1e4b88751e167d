#include "game/content/SoldierFigure.h"

#include <algorithm>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/SoldierTemplate.h"
#include "game/content/WeaponModels.h"

namespace Ruckmoor {

void SoldierFigure::Build(float idlePhase) {
    const BuiltModel model = BuildSoldierModel(gameObject());
    const auto uniform = Engine::Material::Create("Team" + gameObject().name(), teamColor);
    for (Engine::MeshRenderer* renderer : model.teamRenderers) renderer->material = uniform;
    if (!weapon.empty()) model.Find(weapon).SetActive(true);
    AddSoldierAnimator(gameObject(), idlePhase);
}

void SoldierFigure::RegisterComponent() {
    Engine::ComponentFactory::Register("SoldierFigure", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                           Engine::SceneLoadContext&) {
        const std::string weapon = Engine::ReadString(j, "weapon", "");
        const auto& guns = WeaponModels::switchable;
        if (!weapon.empty() && std::find(guns.begin(), guns.end(), weapon) == guns.end())
            throw Engine::SceneFileError("unknown weapon \"" + weapon + "\" (" + std::string(guns[0]) + ", " +
                                         std::string(guns[1]) + ", " + std::string(guns[2]) + " or " +
                                         std::string(guns[3]) + ")");
        const float phase = Engine::ReadFloat(j, "phase", 0);
        if (phase < 0 || phase > 1) throw Engine::SceneFileError("field \"phase\" must be between 0 and 1");
        auto& figure = obj.AddComponent<SoldierFigure>();
        figure.teamColor = Engine::ReadColor(j, "color", figure.teamColor);
        figure.weapon = weapon;
        figure.Build(phase);
    });
}

}  // namespace Ruckmoor
