#pragma once
// A scene object: name, active state, layer, transform, components. Created and destroyed only
// through its Device; destruction is deferred to the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Message.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

class Component;
class Device;
class Scene;
class Template;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// Own flag; the object takes part in the frame only when it and every ancestor are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    /// [Limit: 0..31]; out-of-range values are refused and logged.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const;

    Device& device() const { return device_; }
    Scene* scene() const { return scene_; }
    /// Keeps the object (and its children) when the scene is replaced. Applies to root objects.
    void DontDestroyOnLoad();
    bool survivesSceneLoad() const { return survivesSceneLoad_; }

    /// Stable id of an object placed by a scene file (the same on every device); 0 otherwise.
    uint64_t sceneId() const { return sceneId_; }
    void SetSceneId(uint64_t id) { sceneId_ = id; }
    /// The template this object was instantiated from (root objects of an instance only).
    const Template* sourceTemplate() const { return sourceTemplate_; }

    bool IsDestroyed() const { return destroyPending_; }
    /// Changes whenever the object's parent, its children or its components change, and no two
    /// states of any two objects share a value: caches of lookups in the tree keep it to tell
    /// when they went stale.
    uint64_t structureStamp() const { return structureStamp_; }
    /// Changes, from the same series, whenever anything in the subtree changes structure or is
    /// switched on or off, or a component of it calls MarkChanged: one look tells a cache of
    /// values derived from the whole subtree (a canvas's layout) that it still holds.
    uint64_t subtreeStamp() const { return subtreeStamp_; }
    /// Restamps the object's subtree and those of its ancestors; for components whose own values
    /// feed such caches.
    void MarkChanged();

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Delivers `message` to every component of this object and of its active descendants,
    /// depth first, components in the order they were added. Components without a handler
    /// simply ignore it.
    void SendMessage(const Message& message);
    void SendMessage(std::string_view name) { SendMessage(Message(name)); }

private:
    friend class Device;
    friend class Transform;
    friend class Component;
    SceneObject(Device& device, std::string name, Scene* scene);

    Component& Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActiveInHierarchy();
    void CollectComponentsInChildren(std::vector<Component*>& out, bool includeInactive) const;
    void RestampStructure();

    Device& device_;
    std::string name_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_;
    const Template* sourceTemplate_ = nullptr;
    uint64_t sceneId_ = 0;
    uint64_t structureStamp_;
    uint64_t subtreeStamp_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survivesSceneLoad_ = false;
    bool constructing_ = false;  ///< inside a template build or scene load: lifecycle deferred
    bool destroyPending_ = false;
};

}  // namespace Engine

#include "engine/core/Component.h"

namespace Engine {

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    CollectComponentsInChildren(all, includeInactive);
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    CollectComponentsInChildren(all, includeInactive);
    std::vector<T*> out;
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* found = t->gameObject().GetComponent<T>()) return found;
    return nullptr;
}

}  // namespace Engine
