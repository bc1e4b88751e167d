/*
 * Keeps the derived state of an object tree in step with its changes. Effective activity flows
 * down: a switch or a new parent recomputes activeInHierarchy_ for the object and then its
 * descendants. Change stamps flow up: a change draws a new number from one shared counter and
 * writes it to the object and its ancestors. The device is told when effective activity flips or a
 * component is attached.
 */
#include "engine/core/SceneObject.h"

#include <atomic>

#include "engine/core/Device.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
// Atomic, so numbers stay unique across threads. The first stamp issued is 1.
std::atomic<uint64_t> lastStamp{0};
}

SceneObject::SceneObject(Device& device, std::string name, Scene* scene)
    : device_(device), name_(std::move(name)), scene_(scene), structureStamp_(++lastStamp), subtreeStamp_(structureStamp_) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::parent() const {
    return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        device_.log.Error("Layer " + std::to_string(layer) + " is outside 0..31", name_);
        return;
    }
    layer_ = layer;
}

void SceneObject::DontDestroyOnLoad() {
    if (transform_.parent()) {
        // only whole trees survive: the root carries the mark
        SceneObject* root = this;
        while (root->parent()) root = root->parent();
        // The root has no parent, so this call goes straight to setting the flag.
        root->DontDestroyOnLoad();
        return;
    }
    survivesSceneLoad_ = true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Switching leaves parents and components as they were, so the structure stamp, and lookups
    // cached on it, stay valid.
    MarkChanged();
    RefreshActiveInHierarchy();
}

void SceneObject::RestampStructure() {
    structureStamp_ = ++lastStamp;
    for (SceneObject* o = this; o; o = o->parent()) o->subtreeStamp_ = structureStamp_;
}

void SceneObject::MarkChanged() {
    const uint64_t stamp = ++lastStamp;
    for (SceneObject* o = this; o; o = o->parent()) o->subtreeStamp_ = stamp;
}

void SceneObject::OnParentChanged() {
    RestampStructure();
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    const SceneObject* p = parent();
    const bool now = activeSelf_ && (!p || p->activeInHierarchy_);
    if (now != activeInHierarchy_) {
        // Stored before the recursion because the children read this value through their parent.
        activeInHierarchy_ = now;
        device_.OnActiveChanged(*this);
    }
    for (Transform* child : transform_.children()) child->gameObject().RefreshActiveInHierarchy();
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    // Taken before the move, which leaves component null.
    Component& ref = *component;
    components_.push_back(std::move(component));
    RestampStructure();
    device_.OnComponentAttached(ref);
    return ref;
}

void SceneObject::CollectComponentsInChildren(std::vector<Component*>& out, bool includeInactive) const {
    // An inactive object's descendants are inactive too, so the whole branch can be skipped.
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (!c->destroyed_) out.push_back(c.get());
    for (const Transform* child : transform_.children())
        child->gameObject().CollectComponentsInChildren(out, includeInactive);
}

void SceneObject::SendMessage(const Message& message) {
    // Receivers are gathered first because handlers may change the tree during delivery; a
    // component added by a handler does not get this message.
    std::vector<Component*> receivers;
    CollectComponentsInChildren(receivers, false);
    for (Component* c : receivers) {
        Handle<Component> alive(c);  // an earlier receiver may destroy a later one's object
        if (!alive) continue;
        device_.Guarded(message.name(), &c->gameObject(), [&] { c->OnMessage(message); });
    }
}

}  // namespace Engine
