#include "engine/core/Viewer.h"

#include "engine/core/Device.h"

namespace Engine {

Viewer& Viewer::Of(Device& device) { return device.Local<Viewer>(); }

}  // namespace Engine
