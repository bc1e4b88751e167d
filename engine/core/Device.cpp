#include "engine/core/Device.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace Engine {

namespace {
thread_local Device* currentDevice = nullptr;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::string ContextName(const SceneObject* object) { return object ? object->name() : std::string(); }

size_t Device::NextSlot() {
    static size_t next = 0;
    return next++;
}

Device& Device::Current() {
    if (!currentDevice) throw std::logic_error("no current device");
    return *currentDevice;
}

Device* Device::TryCurrent() { return currentDevice; }

Device::Scope::Scope(Device& device) : previous_(currentDevice) { currentDevice = &device; }
Device::Scope::~Scope() { currentDevice = previous_; }

const Time& Time::Current() { return Device::Current().time; }

Device::Device(DeviceConfig config) : random(config.seed), config_(std::move(config)) {
    if (config_.stderrLevel) log.AddSink(std::make_shared<StderrSink>(config_.name, *config_.stderrLevel));
    Scope scope(*this);
    if (!config_.prefsFile.empty()) prefs = Prefs(config_.prefsFile);
    scenes.SetAssetRoot(config_.assetRoot);
    realStart_ = WallSeconds();
    persistentScene_ = Scene(SceneInfo{"DontDestroyOnLoad", "", -1}, {});
}

Device::~Device() {
    Scope scope(*this);
    // destroy objects while services (physics, network) still exist to hear about it
    for (SceneObject* root : RootObjects()) DestroyNow(*root);
    prefs.Save();  // after the objects, so what they store on their way out is kept
    owned_.clear();
    registry_.clear();
    locals_.clear();
    services_.clear();
}

void Device::RunFrame(float dt) {
    Scope scope(*this);
    dt = std::max(dt, 0.0f);
    time.unscaledDeltaTime = dt;
    time.deltaTime = dt * time.timeScale;
    time.time += time.deltaTime;
    time.realtimeSinceStartup = config_.manualRealTime ? time.realtimeSinceStartup + dt
                                                       : static_cast<float>(WallSeconds() - realStart_);
    ++time.frameCount;

    for (auto& s : services_) Guarded("Input", nullptr, [&] { s->PumpEvents(); });
    // change handlers and calls run here, before anyone steps
    for (auto& s : services_) Guarded("Network receive", nullptr, [&] { s->Receive(); });
    // trigger contacts come after all movement of the fixed steps
    for (auto& s : services_) Guarded("Physics", nullptr, [&] { s->Step(time.deltaTime); });
    StartPending();
    UpdateComponents();
    routines.ResumeAfterUpdate();
    // the camera follows what moved this frame
    LateUpdateComponents();
    for (auto& s : services_) Guarded("Render", nullptr, [&] { s->Render(); });
    routines.ResumeAtEndOfFrame();
    // never delete mid-iteration: destruction and scene replacement wait for the frame's end
    DestroyPending();
    scenes.ApplyPendingLoad();
    DestroyPending();
    for (auto& s : services_) Guarded("Network send", nullptr, [&] { s->Send(); });
    if (prefs.dirty()) prefs.Save();
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject& Device::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> owned(new SceneObject(*this, std::move(name), &scenes.activeScene()));
    SceneObject& obj = *owned;
    registry_[obj.instanceId()] = &obj;
    objectOrder_.push_back(&obj);
    owned_.emplace(obj.instanceId(), std::move(owned));
    if (constructionDepth_ > 0) {
        obj.constructing_ = true;
        constructed_.push_back(&obj);
    }
    if (parent) {
        obj.scene_ = parent->scene_;
        obj.transform().SetParent(&parent->transform(), false);
    }
    return obj;
}

void Device::BeginConstruction() { ++constructionDepth_; }

void Device::EndConstruction() {
    if (--constructionDepth_ > 0) return;
    std::vector<SceneObject*> built;
    built.swap(constructed_);
    for (SceneObject* obj : built) obj->constructing_ = false;
    // Awake for the whole batch first, so that no component sees a half-built sibling
    for (SceneObject* obj : built) {
        if (obj->destroyPending_ || !obj->activeInHierarchy()) continue;
        for (size_t i = 0; i < obj->components_.size(); ++i) Awaken(*obj->components_[i]);
    }
    for (SceneObject* obj : built)
        for (size_t i = 0; i < obj->components_.size(); ++i) RefreshComponentState(*obj->components_[i]);
}

SceneObject* Device::InstantiateUnderConstruction(const Template& t, SceneObject* parent) {
    SceneObject& root = CreateObject(t.name() + "(Clone)", parent);
    root.sourceTemplate_ = &t;
    t.Build(root);
    return &root;
}

SceneObject& Device::Instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent) {
    BeginConstruction();
    SceneObject* root = nullptr;
    try {
        root = InstantiateUnderConstruction(t, parent);
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
    } catch (...) {
        EndConstruction();
        throw;
    }
    EndConstruction();
    return *root;
}

void Device::Destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyQueue_.push_back(&object);
    for (Transform* child : object.transform().children()) Destroy(child->gameObject());
}

void Device::Destroy(Component& component) {
    if (component.destroyed_) return;
    componentDestroyQueue_.push_back(&component);
}

Object* Device::FindById(InstanceId id) const {
    auto it = registry_.find(id);
    return it == registry_.end() ? nullptr : it->second;
}

SceneObject* Device::FindObject(std::string_view name) const {
    for (SceneObject* obj : objectOrder_)
        if (obj && !obj->destroyPending_ && obj->activeInHierarchy() && obj->name() == name) return obj;
    return nullptr;
}

std::vector<SceneObject*> Device::AllObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* obj : objectOrder_)
        if (obj) out.push_back(obj);
    return out;
}

std::vector<SceneObject*> Device::RootObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* obj : objectOrder_)
        if (obj && !obj->parent()) out.push_back(obj);
    return out;
}

// ---- lifecycle -------------------------------------------------------------------------------

void Device::OnComponentAttached(Component& c) {
    registry_[c.instanceId()] = &c;
    components_.push_back(&c);
    SceneObject& obj = c.gameObject();
    if (obj.constructing_) return;  // EndConstruction awakens the batch
    if (obj.activeInHierarchy()) Awaken(c);
    RefreshComponentState(c);
}

void Device::Awaken(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    Guarded("Awake", &c.gameObject(), [&] { c.Awake(); });
}

void Device::RefreshComponentState(Component& c) {
    SceneObject& obj = c.gameObject();
    if (obj.constructing_) return;
    const bool now = c.enabled_ && obj.activeInHierarchy() && c.awoken_ && !c.destroyed_;
    if (now == c.enabledAndActive_) return;
    c.enabledAndActive_ = now;
    if (now) {
        Guarded("OnEnable", &obj, [&] { c.OnEnable(); });
        if (!c.started_) startQueue_.push_back(&c);
    } else {
        Guarded("OnDisable", &obj, [&] { c.OnDisable(); });
    }
}

void Device::OnActiveChanged(SceneObject& obj) {
    if (obj.constructing_) return;
    const std::vector<Component*> comps = [&] {
        std::vector<Component*> v;
        for (auto& c : obj.components_) v.push_back(c.get());
        return v;
    }();
    if (obj.activeInHierarchy()) {
        for (Component* c : comps) Awaken(*c);
    } else {
        for (Component* c : comps) routines.StopAll(c);  // deactivation ends the object's routines
    }
    for (Component* c : comps) RefreshComponentState(*c);
}

void Device::StartPending() {
    // Start may create components that start in this same pass
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (c->started_ || c->destroyed_ || !c->enabledAndActive_) continue;
        c->started_ = true;
        Guarded("Start", &c->gameObject(), [&] { c->Start(); });
    }
    std::erase_if(startQueue_, [](Component* c) { return c->started_ || c->destroyed_; });
}

void Device::UpdateComponents() {
    const size_t count = components_.size();  // components added during Update wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (!c || !c->updates_ || !c->enabledAndActive_ || !c->started_) continue;
        Guarded("Update", &c->gameObject(), [&] { c->Update(); });
    }
}

void Device::LateUpdateComponents() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (!c || !c->lateUpdates_ || !c->enabledAndActive_ || !c->started_) continue;
        Guarded("LateUpdate", &c->gameObject(), [&] { c->LateUpdate(); });
    }
}

void Device::DestroyPending() {
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            SceneObject& obj = c->gameObject();
            c->enabled_ = false;
            RefreshComponentState(*c);
            c->destroyed_ = true;
            routines.StopAll(c);
            if (c->awoken_) Guarded("OnDestroy", &obj, [&] { c->OnDestroy(); });
            registry_.erase(c->instanceId());
            std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
            std::erase_if(startQueue_, [c](Component* q) { return q == c; });
            std::erase_if(obj.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            obj.RestampStructure();
            componentsDirty_ = true;
        }
        // by id: destroying a parent takes its queued children with it
        std::vector<InstanceId> ids;
        for (SceneObject* obj : destroyQueue_) ids.push_back(obj->instanceId());
        destroyQueue_.clear();
        for (InstanceId id : ids) {
            auto it = owned_.find(id);
            if (it == owned_.end()) continue;
            SceneObject& obj = *it->second;
            if (!obj.parent() || !obj.parent()->destroyPending_) DestroyNow(obj);
        }
    }
    CompactComponents();
}

void Device::DestroyNow(SceneObject& obj) {
    obj.destroyPending_ = true;
    // children first, so a parent's OnDestroy never sees a half-torn child
    while (!obj.transform().children().empty()) DestroyNow(obj.transform().children().back()->gameObject());
    for (auto& s : services_) Guarded("Destroy notification", &obj, [&] { s->OnObjectDestroyed(obj); });
    for (auto it = obj.components_.rbegin(); it != obj.components_.rend(); ++it) {
        Component* c = it->get();
        if (c->enabledAndActive_) {
            c->enabledAndActive_ = false;
            Guarded("OnDisable", &obj, [&] { c->OnDisable(); });
        }
        c->destroyed_ = true;
        routines.StopAll(c);
        if (c->awoken_) Guarded("OnDestroy", &obj, [&] { c->OnDestroy(); });
    }
    for (auto& c : obj.components_) {
        registry_.erase(c->instanceId());
        std::replace(components_.begin(), components_.end(), c.get(), static_cast<Component*>(nullptr));
        std::erase_if(startQueue_, [p = c.get()](Component* q) { return q == p; });
    }
    componentsDirty_ = true;
    obj.transform().DetachFromParent();
    registry_.erase(obj.instanceId());
    std::replace(objectOrder_.begin(), objectOrder_.end(), &obj, static_cast<SceneObject*>(nullptr));
    std::erase_if(destroyQueue_, [&obj](SceneObject* q) { return q == &obj; });
    owned_.erase(obj.instanceId());
}

void Device::CompactComponents() {
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    std::erase(components_, nullptr);
    std::erase(objectOrder_, nullptr);
}

void Device::UnloadSceneObjects(Scene&) {
    for (SceneObject* root : RootObjects()) {
        if (root->survivesSceneLoad_) {
            root->scene_ = &persistentScene_;
            continue;
        }
        DestroyNow(*root);
    }
    CompactComponents();
}

void Device::NotifySceneLoading(Scene& scene) {
    for (auto& s : services_) Guarded("Scene loading", nullptr, [&] { s->OnSceneLoading(scene); });
}

void Device::NotifySceneLoaded(Scene& scene) {
    for (auto& s : services_) Guarded("Scene loaded", nullptr, [&] { s->OnSceneLoaded(scene); });
}

}  // namespace Engine
