#pragma once
// A device: one running copy of the game with its own clock, random generator, log, scenes,
// preferences, settings, services (physics, network, rendering ...) and per-device state of the
// game's "process-wide" objects. One process normally holds one; tests hold several and step
// them in turn. The frame loop makes a device current while it runs that device's frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

class Component;
class Object;
class SceneObject;
class Template;

/// A subsystem with a part in the frame (physics, network, renderer). Hooks run in the order the
/// services were added.
class DeviceService {
public:
    virtual ~DeviceService() = default;
    virtual void PumpEvents() {}              ///< phase 1: platform input
    virtual void Receive() {}                 ///< phase 2: network events, spawns, values, calls
    virtual void Step(float /*dt*/) {}        ///< phase 3: physics (fixed steps, then contacts)
    virtual void Render() {}                  ///< phase 7: drawing and the immediate GUI
    virtual void Send() {}                    ///< phase 9: dirty state and queued messages
    virtual void OnSceneLoading(Scene&) {}    ///< old objects gone, new ones not yet built
    virtual void OnSceneLoaded(Scene&) {}     ///< new objects built and awake
    virtual void OnObjectDestroyed(SceneObject&) {}
};

struct DeviceConfig {
    std::string name = "device";
    uint64_t seed = 0x5eed;
    /// Real time advances with the frame time instead of the wall clock (deterministic tests).
    bool manualRealTime = false;
    /// Empty: an in-memory preferences store.
    std::filesystem::path prefsFile;
    /// Where scene files are found.
    std::filesystem::path assetRoot;
    /// Log to standard error at or above this level (none when unset).
    std::optional<LogLevel> stderrLevel = LogLevel::Info;
};

/// The name of an object for log context; empty for none.
std::string ContextName(const SceneObject* object);

class Device {
public:
    explicit Device(DeviceConfig config = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    static Device& Current();
    static Device* TryCurrent();
    /// Makes a device current for a scope (tests set up objects between frames this way).
    class Scope {
    public:
        explicit Scope(Device& device);
        ~Scope();
        Scope(const Scope&) = delete;

    private:
        Device* previous_;
    };

    /// Runs one frame of `dt` seconds of unscaled time.
    void RunFrame(float dt);

    const std::string& name() const { return config_.name; }
    /// The seed the random generator started from (to repeat a run).
    uint64_t seed() const { return config_.seed; }

    Time time;
    Random random;
    Log log;
    Prefs prefs;
    Settings settings;
    RoutineScheduler routines{time};
    SceneManager scenes{*this};

    // ---- services and per-device state ----
    template <class T, class... Args>
    T& AddService(Args&&... args);
    template <class T>
    T* FindService() const;
    /// Per-device state of a game type, created on first use.
    template <class T>
    T& Local();

    // ---- objects ----
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Builds `t` at the pose under `parent`; the copy's Awake/OnEnable run before this returns.
    SceneObject& Instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    /// Destroys at the end of the frame (children included).
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    Object* FindById(InstanceId id) const;
    /// First active object with this name, in creation order.
    SceneObject* FindObject(std::string_view name) const;
    /// Every live object, in creation order.
    std::vector<SceneObject*> AllObjects() const;
    std::vector<SceneObject*> RootObjects() const;

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- used by the engine itself ----
    void BeginConstruction();
    void EndConstruction();
    SceneObject* InstantiateUnderConstruction(const Template& t, SceneObject* parent);
    void UnloadSceneObjects(Scene& scene);
    void NotifySceneLoading(Scene& scene);
    void NotifySceneLoaded(Scene& scene);
    void OnComponentAttached(Component& c);
    void OnActiveChanged(SceneObject& object);
    void RefreshComponentState(Component& c);
    template <class Fn>
    void Guarded(std::string_view step, const SceneObject* context, Fn&& fn);

private:
    static size_t NextSlot();
    template <class T>
    static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }

    void StartPending();
    void UpdateComponents();
    void LateUpdateComponents();
    void DestroyPending();
    void DestroyNow(SceneObject& object);
    void Awaken(Component& c);
    void CompactComponents();

    DeviceConfig config_;
    std::vector<std::unique_ptr<DeviceService>> services_;
    std::vector<DeviceService*> serviceBySlot_;
    std::vector<std::shared_ptr<void>> locals_;

    std::unordered_map<InstanceId, std::unique_ptr<SceneObject>> owned_;
    std::unordered_map<InstanceId, Object*> registry_;
    std::vector<SceneObject*> objectOrder_;
    std::vector<Component*> components_;  ///< live components in creation order (null: removed)
    std::vector<Component*> startQueue_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<SceneObject*> constructed_;
    int constructionDepth_ = 0;
    bool componentsDirty_ = false;
    bool quitRequested_ = false;
    double realStart_ = 0;
    Scene persistentScene_;
};

// ---------------------------------------------------------------------------------------------

template <class T, class... Args>
T& Device::AddService(Args&&... args) {
    auto service = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *service;
    const size_t slot = SlotOf<T>();
    if (serviceBySlot_.size() <= slot) serviceBySlot_.resize(slot + 1, nullptr);
    serviceBySlot_[slot] = &ref;
    services_.push_back(std::move(service));
    return ref;
}

template <class T>
T* Device::FindService() const {
    const size_t slot = SlotOf<T>();
    return slot < serviceBySlot_.size() ? static_cast<T*>(serviceBySlot_[slot]) : nullptr;
}

template <class T>
T& Device::Local() {
    const size_t slot = SlotOf<T>();
    if (locals_.size() <= slot) locals_.resize(slot + 1);
    if (!locals_[slot]) locals_[slot] = std::make_shared<T>();
    return *static_cast<T*>(locals_[slot].get());
}

template <class Fn>
void Device::Guarded(std::string_view step, const SceneObject* context, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log.Error(std::string(step) + " failed: " + e.what(), ContextName(context));
    } catch (...) {
        log.Error(std::string(step) + " failed with an unknown error", ContextName(context));
    }
}

}  // namespace Engine

#include "engine/core/SceneObject.h"
