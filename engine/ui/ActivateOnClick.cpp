/*
 * Subscribes to the neighbouring button in Awake and drops the subscription in OnDestroy, as the
 * callback captures this component.
 */
#include "engine/ui/ActivateOnClick.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace Engine {

void ActivateOnClick::Awake() {
    Button* button = gameObject().GetComponent<Button>();
    if (!button) {
        LogWarning("ActivateOnClick needs a Button on its object", gameObject().name());
        return;
    }
    clickSub_ = button->onClick.Subscribe([this] {
        // The target is looked up at click time, so a null one makes the click do nothing.
        if (SceneObject* t = target.Get()) t->SetActive(active);
    });
}

void ActivateOnClick::OnDestroy() {
    if (Button* button = gameObject().GetComponent<Button>()) button->onClick.Unsubscribe(clickSub_);
}

}  // namespace Engine
