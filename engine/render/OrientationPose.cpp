#include "engine/render/OrientationPose.h"

#include "engine/render/Screen.h"

namespace Engine {

void OrientationPose::Awake() {
    landscapePosition_ = transform().localPosition();
    landscapeRotation_ = transform().localRotation();
}

void OrientationPose::LateUpdate() {
    const Screen& screen = Screen::Of(device());
    const bool portrait = screen.height > screen.width;
    transform().SetLocalPosition(portrait ? portraitPosition : landscapePosition_);
    transform().SetLocalRotation(portrait ? portraitRotation : landscapeRotation_);
}

}  // namespace Engine
