#include "engine/core/Component.h"

#include "engine/core/Device.h"
#include "engine/core/SceneObject.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

Device& Component::device() const { return object_->device(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    device().RefreshComponentState(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && !destroyed_; }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed_ || !object_->activeInHierarchy()) return {};  // inactive objects run no routines
    return device().routines.Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { device().routines.Stop(handle); }

void Component::StopAllRoutines() { device().routines.StopAll(this); }

namespace {
Routine DelayedMessage(Component* self, std::string name, float delay) {
    co_await WaitForSeconds{delay};
    self->OnMessage(Message(name));
}
Routine DelayedCall(std::function<void()> fn, float delay) {
    co_await WaitForSeconds{delay};
    fn();
}
}  // namespace

void Component::Invoke(std::string_view name, float delay) { StartRoutine(DelayedMessage(this, std::string(name), delay)); }

RoutineHandle Component::CallLater(float delay, std::function<void()> fn) {
    return StartRoutine(DelayedCall(std::move(fn), delay));
}

}  // namespace Engine
