#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Device.h"
#include "engine/core/Viewer.h"

namespace Engine {

void Animator::AddState(std::string name, Pose pose, float length, bool loop, int layer) {
    if (layer < 0 || layer > 15) {
        LogError("Animator: layer " + std::to_string(layer) + " is out of range");
        return;
    }
    if (static_cast<int>(layers_.size()) <= layer) layers_.resize(static_cast<size_t>(layer) + 1);
    auto& states = layers_[static_cast<size_t>(layer)].states;
    State s{std::move(name), pose, std::max(length, 0.01f), loop, {}};
    for (auto& existing : states)
        if (existing.name == s.name) {
            existing = std::move(s);
            return;
        }
    states.push_back(std::move(s));
}

bool Animator::HasState(std::string_view name, int layer) const {
    if (layer < 0 || layer >= layerCount()) return false;
    const auto& states = layers_[static_cast<size_t>(layer)].states;
    return std::any_of(states.begin(), states.end(), [&](const State& s) { return s.name == name; });
}

void Animator::SetExitState(std::string_view state, std::string next, int layer) {
    if (layer >= 0 && layer < layerCount())
        for (State& s : layers_[static_cast<size_t>(layer)].states)
            if (s.name == state) {
                s.next = std::move(next);
                return;
            }
    LogWarning("Animator: no state \"" + std::string(state) + "\" on layer " + std::to_string(layer) + " to leave");
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (layer >= 0 && layer < layerCount()) {
        Layer& l = layers_[static_cast<size_t>(layer)];
        for (size_t i = 0; i < l.states.size(); ++i)
            if (l.states[i].name == state) {
                l.current = static_cast<int>(i);
                l.seconds = std::max(normalizedTime, 0.0f) * l.states[i].length;
                if (layer == 0) ApplyPose(l.states[i], l.seconds);
                return;
            }
    }
    LogWarning("Animator: no state \"" + std::string(state) + "\" on layer " + std::to_string(layer), gameObject().name());
}

// The poses of the rig's parts are there to be seen; a pulsing root changes its scale, which
// colliders and the transform synchroniser read, so it goes on where no one looks as well.
void Animator::ApplyPose(const State& state, float seconds) {
    if (state.pose != Pose::Pulse && !Viewer::Of(device()).looking) return;
    rig_.Apply(state.pose, seconds, seconds / state.length);
}

const Animator::State* Animator::Current(const Layer& layer) const {
    return layer.current >= 0 ? &layer.states[static_cast<size_t>(layer.current)] : nullptr;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = layers_[static_cast<size_t>(layer)];
    const State* s = Current(l);
    if (!s) return {};
    return AnimatorStateInfo{s->name, s->length, l.seconds / s->length, s->loop};
}

void Animator::Update() {
    // the rig is found on the first frame: a scene file or template adds the parts after us
    if (!rig_.captured()) rig_.Capture(transform());
    const float dt = device().time.deltaTime * speed;
    for (size_t layer = 0; layer < layers_.size(); ++layer) {
        Layer& l = layers_[layer];
        const State* s = Current(l);
        if (!s) continue;
        l.seconds += dt;
        if (!s->loop && l.seconds >= s->length && !s->next.empty()) {
            Play(s->next, static_cast<int>(layer));
            continue;
        }
        if (!s->loop) l.seconds = std::min(l.seconds, s->length);  // a one-shot holds its last pose
        // only layer 0 moves the rig; the other layers are bookkeeping for the game
        if (&l == &layers_.front()) ApplyPose(*s, l.seconds);
    }
}

}  // namespace Engine
