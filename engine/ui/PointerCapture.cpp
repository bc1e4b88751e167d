/*
 * Remembers one capturing component per device; setting another replaces it.
 */
#include "engine/ui/PointerCapture.h"

#include "engine/core/Device.h"

namespace Engine {

namespace {
struct CaptureState {
    Handle<Component> holder;
};
}  // namespace

void SetPointerCapture(Device& device, Component* component) { device.Local<CaptureState>().holder = component; }

IPointerCapture* PointerCaptureOf(Device& device) {
    Component* c = device.Local<CaptureState>().holder.Get();
    if (!c || !c->isActiveAndEnabled()) return nullptr;
    // A component that does not implement the interface also gives null, so it captures nothing.
    return dynamic_cast<IPointerCapture*>(c);
}

}  // namespace Engine
