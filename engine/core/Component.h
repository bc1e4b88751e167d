#pragma once
// A behaviour attached to a scene object.
//
// Lifecycle, in the order the engine calls the hooks (one device, one thread):
//   Awake       once, when the object is first active in the hierarchy after its construction
//               (a template build or a scene load completes first, so fields set by the builder
//               are visible); AddComponent on a live active object runs it at once.
//   OnEnable    each time the component becomes enabled while its object is active.
//   Start       once, before the component's first Update (phase 4 of the frame).
//   Update      every frame while enabled and active (phase 4).
//   LateUpdate  every frame after all Updates and routine resumes (phase 6).
//   OnDisable   each time it stops being enabled-and-active, and before destruction.
//   OnDestroy   once, when the object or the component is destroyed (end of the frame).
//   OnMessage   when a message is sent to the object or an ancestor (SceneObject::SendMessage),
//               or a delayed call by name (Invoke) falls due.
//   OnTriggerEnter  when a trigger overlap with `other` begins (after the physics step).
// An exception thrown by a hook is logged as an error and ends only that step.
//
// Timed routines started here belong to this component: they end when it is destroyed or its
// object is deactivated.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Message.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class Collider;
class Device;
class SceneObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Device& device() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base Update and LateUpdate do nothing and tell the device so, which stops calling them
    // (most components have neither: visiting them every frame costs more than their work);
    // an override does not call them.
    virtual void Update() { updates_ = false; }
    virtual void LateUpdate() { lateUpdates_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnMessage(const Message& /*message*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}

    /// Starts a timed routine owned by this component; its first step runs inside this call.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    /// Delivers Message(name) to this component after `delay` seconds of game time.
    void Invoke(std::string_view name, float delay);
    /// Runs `fn` after `delay` seconds of game time (a routine: it ends with the object).
    RoutineHandle CallLater(float delay, std::function<void()> fn);

private:
    friend class SceneObject;
    friend class Device;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledAndActive_ = false;  ///< last state announced through OnEnable/OnDisable
    bool destroyed_ = false;
    bool updates_ = true;      ///< false once the base Update ran
    bool lateUpdates_ = true;  ///< false once the base LateUpdate ran
};

}  // namespace Engine
