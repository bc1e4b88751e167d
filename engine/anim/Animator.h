#pragma once
// An animation controller: named states on layers, played by name. Each state drives a
// procedural pose of the object's rig (see Pose), so the state a soldier is in can be seen.
// Playing a name the controller does not have is logged and changes nothing. A one-shot state
// may name the state that follows it once it has played to its end (a shot back to idle).
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Pose.h"
#include "engine/core/Component.h"

namespace Engine {

struct AnimatorStateInfo {
    std::string name;         ///< empty when the layer plays no state
    float length = 0;         ///< [Units: s]
    float normalizedTime = 0;  ///< seconds played ÷ length; keeps rising on loops
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
public:
    float speed = 1;

    /// Declares a state; a state with the same name on the layer is replaced.
    void AddState(std::string name, Pose pose, float length = 1, bool loop = true, int layer = 0);
    bool HasState(std::string_view name, int layer = 0) const;
    /// When the one-shot `state` has played to its end, `next` starts (an unknown name is logged then).
    void SetExitState(std::string_view state, std::string next, int layer = 0);
    /// Starts `state` on `layer` from `normalizedTime`; again from there when it already plays.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    void Update() override;

private:
    struct State {
        std::string name;
        Pose pose;
        float length;
        bool loop;
        std::string next;  ///< played when a one-shot state ends; empty: hold the last pose
    };
    struct Layer {
        std::vector<State> states;
        int current = -1;
        float seconds = 0;
    };
    const State* Current(const Layer& layer) const;
    void ApplyPose(const State& state, float seconds);

    std::vector<Layer> layers_;
    PoseRig rig_;
};

}  // namespace Engine
