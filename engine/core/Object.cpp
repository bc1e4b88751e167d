/*
 * Numbers objects from one process-wide counter and resolves ids through the current device.
 */
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Device.h"

namespace Engine {

namespace {
std::atomic<InstanceId> lastInstanceId{0};
}

// Ids start at 1, leaving 0 for an empty Handle.
Object::Object() : instanceId_(++lastInstanceId) {}
Object::~Object() = default;

Object* FindObjectById(InstanceId id) {
    Device* device = Device::TryCurrent();
    return device ? device->FindById(id) : nullptr;
}

}  // namespace Engine
