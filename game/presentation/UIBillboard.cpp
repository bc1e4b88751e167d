#include "game/presentation/UIBillboard.h"

#include <glm/geometric.hpp>

#include "engine/core/SceneFile.h"
#include "engine/core/Viewer.h"
#include "engine/render/Camera.h"

namespace Ruckmoor {

namespace {
Engine::SceneObject* MainCameraObject() {
    Engine::Camera* cam = Engine::Camera::main();
    return cam ? &cam->gameObject() : nullptr;
}
}  // namespace

void UIBillboard::Awake() { camTrans = MainCameraObject(); }

void UIBillboard::Update() {
    if (!Engine::Viewer::Of(device()).looking) return;  // it turns to a camera no one looks through
    // a billboard made before the scene's camera (or one whose camera went) finds the new one
    if (!camTrans) camTrans = MainCameraObject();
    const Engine::SceneObject* cam = camTrans.Get();
    if (!cam) return;
    Engine::Transform& trans = transform();
    const Engine::Quat view = cam->transform().rotation();
    trans.LookAt(trans.position() + view * Engine::Vec3(0, 0, 1), view * Engine::Vec3(0, 1, 0));
    if (!scaleWithDistance) return;
    size_ = glm::distance(cam->transform().position(), trans.position());
    trans.SetLocalScale(Engine::Vec3(size_ * (scaleMultiplier / 100)));
}

void UIBillboard::RegisterComponent() {
    // { "type": "UIBillboard", "scaleWithDistance": false, "scaleMultiplier": 1 }
    Engine::ComponentFactory::Register("UIBillboard", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                         Engine::SceneLoadContext&) {
        auto& billboard = obj.AddComponent<UIBillboard>();
        billboard.scaleWithDistance = Engine::ReadBool(j, "scaleWithDistance", false);
        billboard.scaleMultiplier = Engine::ReadFloat(j, "scaleMultiplier", 1);
    });
}

}  // namespace Ruckmoor
