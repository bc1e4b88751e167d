#include "game/presentation/PoolParticle.h"

#include <algorithm>

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

void PoolParticle::Awake() {
    pSystems.clear();
    float longest = delay;
    for (Engine::ParticleSystem* system : gameObject().GetComponentsInChildren<Engine::ParticleSystem>(true)) {
        pSystems.emplace_back(system);
        longest = std::max(longest, system->duration);
    }
    if (delay <= 0) delay = longest;
}

void PoolParticle::OnMessage(const Engine::Message& message) {
    if (message != kOnSpawn) return;
    for (const auto& handle : pSystems)
        if (Engine::ParticleSystem* system = handle.Get()) {
            system->Stop(true);  // what is left of the last use must not show up at the new place
            system->randomSeed = device().random.NextUInt();
            system->Play();
        }
    PoolManager::Despawn(gameObject(), delay);
}

void PoolParticle::RegisterComponent() {
    // { "type": "PoolParticle", "delay": 0 }
    Engine::ComponentFactory::Register("PoolParticle", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                          Engine::SceneLoadContext&) {
        obj.AddComponent<PoolParticle>().delay = Engine::ReadFloat(j, "delay", 0);
    });
}

}  // namespace Ruckmoor
