#pragma once
// Base of scene objects and components: an id unique on its device, so that references that
// outlive the object (a shooter that left, a despawned bullet) are handles resolved when used.
#include <cstdint>

namespace Engine {

using InstanceId = uint64_t;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    InstanceId instanceId() const { return instanceId_; }

private:
    InstanceId instanceId_;
};

/// A reference that becomes null once its object is destroyed. Resolve it on the object's device.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* object) : id_(object ? object->instanceId() : 0) {}  // NOLINT: implicit by design
    T* Get() const;
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return id_ == other.id_; }
    InstanceId id() const { return id_; }
    void Reset() { id_ = 0; }

private:
    InstanceId id_ = 0;
};

/// Looks an id up on the current device; null when the object is gone.
Object* FindObjectById(InstanceId id);

template <class T>
T* Handle<T>::Get() const {
    if (id_ == 0) return nullptr;
    return static_cast<T*>(FindObjectById(id_));
}

}  // namespace Engine
