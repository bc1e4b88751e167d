#pragma once
// Shows or hides an object when the button on the same object is clicked: how a scene opens
// and closes its windows (settings, dialogs) without code of its own.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Engine {

class SceneObject;

class ActivateOnClick : public Component {
public:
    Handle<SceneObject> target;
    bool active = true;  ///< what a click sets the target to

    void Awake() override;
    void OnDestroy() override;

private:
    SubscriptionId clickSub_ = 0;
};

}  // namespace Engine
