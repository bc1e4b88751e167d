#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vec2 local) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(local);
}

}  // namespace Engine
