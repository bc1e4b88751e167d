#include "engine/core/Routine.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Engine {

bool RoutineHandle::IsRunning() const {
    if (id_ == 0) return false;
    Device* device = Device::TryCurrent();
    return device && device->routines.IsRunning(*this);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto next = h.promise().continuation) return next;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    return child;  // symmetric transfer: the nested routine's first step runs now
}

void Routine::NestedAwaiter::await_resume() {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

namespace {
RoutineScheduler& SchedulerOf(Routine::Handle h) {
    (void)h;
    return RoutineScheduler::Current();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) {
    SchedulerOf(h).Register(*h.promise().state, h, WaitKind::NextFrame, 0, {});
}
void EndOfFrame::await_suspend(Routine::Handle h) {
    SchedulerOf(h).Register(*h.promise().state, h, WaitKind::EndOfFrame, 0, {});
}
void WaitForSeconds::await_suspend(Routine::Handle h) {
    SchedulerOf(h).Register(*h.promise().state, h, WaitKind::Seconds,
                            static_cast<double>(Time::Current().time) + seconds, {});
}
void WaitForRealSeconds::await_suspend(Routine::Handle h) {
    SchedulerOf(h).Register(*h.promise().state, h, WaitKind::RealSeconds,
                            static_cast<double>(Time::Current().realtimeSinceStartup) + seconds, {});
}
void RegisterUntil(Routine::Handle h, std::function<bool()> condition) {
    SchedulerOf(h).Register(*h.promise().state, h, WaitKind::Until, 0, std::move(condition));
}
void WaitForRoutine::await_suspend(Routine::Handle h) {
    RoutineHandle other = routine;
    SchedulerOf(h).Register(*h.promise().state, h, WaitKind::Until, 0, [other] { return !other.IsRunning(); });
}

RoutineScheduler& RoutineScheduler::Current() { return Device::Current().routines; }

RoutineScheduler::~RoutineScheduler() {
    for (auto& [id, state] : states_)
        if (state->root) state->root.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    auto state = std::make_unique<RoutineState>();
    state->id = ++lastId_;
    state->owner = owner;
    state->root = handle;
    state->leaf = handle;
    handle.promise().state = state.get();
    RoutineState& ref = *state;
    states_.emplace(ref.id, std::move(state));
    if (owner) byOwner_[owner].insert(ref.id);
    const RoutineHandle result(ref.id);
    Resume(ref);
    Reap();
    return result;
}

void RoutineScheduler::Register(RoutineState& state, std::coroutine_handle<> leaf, WaitKind kind, double deadline,
                                std::function<bool()> until) {
    state.leaf = leaf;
    state.wait = kind;
    state.deadline = deadline;
    state.until = std::move(until);
    state.frameRegistered = time_.frameCount;
    state.listed = true;
    (kind == WaitKind::EndOfFrame ? endOfFrame_ : afterUpdate_).push_back(&state);
}

void RoutineScheduler::Resume(RoutineState& state) {
    state.wait = WaitKind::None;
    state.until = nullptr;
    state.running = true;
    state.leaf.resume();
    state.running = false;
    if (state.finished) {  // stopped from inside its own step
        Finish(state);
        return;
    }
    if (state.root.done()) {
        if (auto error = state.root.promise().exception) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                LogError(std::string("Routine failed: ") + e.what(),
                         state.owner ? state.owner->gameObject().name() : std::string());
            } catch (...) {
                LogError("Routine failed with an unknown error");
            }
        }
        Finish(state);
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.root) {
        state.root.destroy();
        state.root = {};
    }
    state.finished = true;
    state.wait = WaitKind::None;
    state.until = nullptr;
    finished_.push_back(state.id);
}

void RoutineScheduler::Reap() {
    // a finished state still in a wait list is dropped by that list's next pass, then reaped
    std::vector<uint64_t> keep;
    for (uint64_t id : finished_) {
        auto it = states_.find(id);
        if (it == states_.end()) continue;
        RoutineState* s = it->second.get();
        if (s->listed) {
            keep.push_back(id);
            continue;
        }
        if (s->owner) {
            auto owned = byOwner_.find(s->owner);
            if (owned != byOwner_.end()) {
                owned->second.erase(id);
                if (owned->second.empty()) byOwner_.erase(owned);
            }
        }
        states_.erase(it);
    }
    finished_.swap(keep);
}

void RoutineScheduler::StopOne(uint64_t id) {
    auto it = states_.find(id);
    if (it == states_.end() || it->second->finished) return;
    RoutineState& state = *it->second;
    if (state.running) {
        state.finished = true;  // destroyed once its current step suspends
        return;
    }
    Finish(state);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    StopOne(handle.id());
    Reap();
}

void RoutineScheduler::StopAll(const Component* owner) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    const std::vector<uint64_t> ids(it->second.begin(), it->second.end());
    for (uint64_t id : ids) StopOne(id);
    Reap();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = states_.find(handle.id());
    return it != states_.end() && !it->second->finished;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (const auto& [id, s] : states_) n += !s->finished;
    return n;
}

bool RoutineScheduler::Ready(const RoutineState& s) const {
    if (s.frameRegistered >= time_.frameCount) return false;  // waits always span a frame
    switch (s.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return static_cast<double>(time_.time) >= s.deadline;
        case WaitKind::RealSeconds: return static_cast<double>(time_.realtimeSinceStartup) >= s.deadline;
        case WaitKind::Until: return !s.until || s.until();
        default: return false;
    }
}

void RoutineScheduler::ResumeAfterUpdate() {
    // each state stays listed until its own turn: a routine resumed before it may stop it and
    // start another (which reaps), and a listed state is never freed under this pass
    std::vector<RoutineState*> pending;
    pending.swap(afterUpdate_);
    std::vector<RoutineState*> keep;
    keep.reserve(pending.size());
    for (RoutineState* s : pending) {
        s->listed = false;
        if (s->finished) continue;
        bool ready = false;
        try {
            ready = Ready(*s);
        } catch (const std::exception& e) {
            LogError(std::string("Routine condition failed: ") + e.what());
            Finish(*s);
            continue;
        }
        if (ready) {
            Resume(*s);
        } else {
            s->listed = true;
            keep.push_back(s);
        }
    }
    // routines that registered while this pass ran come after the ones still waiting
    keep.insert(keep.end(), afterUpdate_.begin(), afterUpdate_.end());
    afterUpdate_.swap(keep);
    Reap();
}

void RoutineScheduler::ResumeAtEndOfFrame() {
    std::vector<RoutineState*> pending;
    pending.swap(endOfFrame_);
    for (RoutineState* s : pending) {
        s->listed = false;
        if (s->finished) continue;
        Resume(*s);
    }
    Reap();
}

}  // namespace Engine
