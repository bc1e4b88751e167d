#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {
void LoadAnimator(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& anim = obj.AddComponent<Animator>();
    if (j.contains("states")) {
        if (!j["states"].is_array()) throw SceneFileError("field \"states\" must be an array");
        for (const auto& s : j["states"]) {
            const std::string poseName = ReadString(s, "pose", "none");
            const auto pose = PoseFromName(poseName);
            if (!pose) throw SceneFileError("unknown pose \"" + poseName + "\"");
            anim.AddState(ReadString(s, "name"), *pose, ReadFloat(s, "length", 1), ReadBool(s, "loop", true), ReadInt(s, "layer", 0));
            if (const std::string next = ReadString(s, "next"); !next.empty())
                anim.SetExitState(ReadString(s, "name"), next, ReadInt(s, "layer", 0));
        }
    }
    const std::string play = ReadString(j, "play");
    if (!play.empty()) anim.Play(play);
}
}  // namespace

void RegisterAnimComponents() { ComponentFactory::Register("Animator", LoadAnimator); }

}  // namespace Engine
