/*
 * Lets one object per device survive scene loads: the first manager to awake stores itself in the
 * device's Registered record, and a later one finds that record taken and destroys its own object.
 */
#include "game/presentation/DontDestroyManager.h"

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"

namespace Ruckmoor {

namespace {
struct Registered {
    Engine::Handle<DontDestroyManager> instance;
};
}  // namespace

DontDestroyManager* DontDestroyManager::instance() { return Engine::Device::Current().Local<Registered>().instance.Get(); }

void DontDestroyManager::Awake() {
    auto& registered = device().Local<Registered>().instance;
    if (!registered) {
        registered = this;
        gameObject().DontDestroyOnLoad();
    } else if (registered.Get() != this) {
        // Destroys the whole object rather than just this component, so everything else the scene
        // copy carries goes with it.
        device().Destroy(gameObject());
    }
}

void DontDestroyManager::RegisterComponent() {
    Engine::ComponentFactory::Register("DontDestroyManager", [](Engine::SceneObject& obj, const nlohmann::json&,
                                                                Engine::SceneLoadContext&) {
        obj.AddComponent<DontDestroyManager>();
    });
}

}  // namespace Ruckmoor
