/*
 * Keeps one Screen per device, reached through that device's local storage.
 */
#include "engine/render/Screen.h"

#include "engine/core/Device.h"

namespace Engine {

Screen& Screen::Of(Device& device) { return device.Local<Screen>(); }
Screen& Screen::Current() { return Of(Device::Current()); }

}  // namespace Engine
