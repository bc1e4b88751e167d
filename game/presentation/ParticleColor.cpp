/*
 * Recolours a list of particle systems that is filled while the scene or template loads.
 * RegisterComponent checks the names at once, then defers the search among the object's
 * descendants until they exist; SetColor later walks the resulting handles.
 */
#include "game/presentation/ParticleColor.h"

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"

namespace Ruckmoor {

void ParticleColor::SetColor(glm::vec4 colour) {
    for (const auto& handle : particles)
        if (Engine::ParticleSystem* system = handle.Get())
            system->SetStartColor(glm::vec4(colour.x, colour.y, colour.z, system->startColor.w));
}

void ParticleColor::RegisterComponent() {
    // { "type": "ParticleColor", "particles": ["Fire", "Sparks"] }: names of descendant objects,
    // each with a particle system
    Engine::ComponentFactory::Register("ParticleColor", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                           Engine::SceneLoadContext& ctx) {
        std::vector<std::string> names;
        if (auto it = j.find("particles"); it != j.end()) {
            if (!it->is_array()) throw Engine::SceneFileError("field \"particles\" must be an array of object names");
            for (const auto& name : *it) {
                if (!name.is_string()) throw Engine::SceneFileError("field \"particles\" must hold object names");
                names.push_back(name.get<std::string>());
            }
        }
        auto& tint = obj.AddComponent<ParticleColor>();
        // The names are copied because the local vector is gone when this runs; the component and
        // its object are held by reference and must still exist then.
        ctx.Defer([&tint, &obj, names] {
            for (const auto& name : names) {
                Engine::Transform* found = obj.transform().Find(name);
                auto* system = found ? found->gameObject().GetComponent<Engine::ParticleSystem>() : nullptr;
                // One missing system fails the load, so a misspelt name does not end in an effect
                // that is only partly tinted.
                if (!system) throw Engine::SceneFileError("ParticleColor: no particle system at \"" + name + "\"");
                tint.particles.emplace_back(system);
            }
        });
    });
}

}  // namespace Ruckmoor
