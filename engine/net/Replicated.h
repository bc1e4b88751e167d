#pragma once
// A value written only by the server and readable everywhere. Every device, the server
// included, sees OnValueChanged(previous, current) for each change, in the server's order.
// Declare it as a member: `Replicated<int32_t> health{this, 100};`
// T is any type with a WireCodec (integers, float, bool, Vec3, FixedText32, records).
#include <utility>

#include "engine/core/Event.h"
#include "engine/net/ReplicatedBase.h"

namespace Engine {

template <class T>
class Replicated : public ReplicatedBase {
public:
    explicit Replicated(NetComponent* owner, T initial = T{}) : ReplicatedBase(owner), value_(std::move(initial)) {}

    const T& Value() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT: reads like the value
    /// Refused and logged on a device that is not the server.
    void Set(const T& value) {
        if (!CheckWrite() || value == value_) return;
        T previous = std::exchange(value_, value);
        Bytes delta;
        WireWriter w(delta);
        WireWrite(w, value_);
        Publish(delta);
        OnValueChanged.Invoke(previous, value_);
    }
    Replicated& operator=(const T& value) {
        Set(value);
        return *this;
    }
    /// The value a template starts its objects with, on every device: before the spawn only
    /// (refused and logged after it); raises no change event and sends nothing.
    void SetInitial(const T& value) {
        if (CheckUnspawned()) value_ = value;
    }

    Event<const T&, const T&> OnValueChanged;

    void WriteState(WireWriter& w) const override { WireWrite(w, value_); }
    bool ReadState(WireReader& r) override { return WireRead(r, value_); }
    bool ApplyDelta(WireReader& r) override {
        T next{};
        if (!WireRead(r, next) || !r.atEnd()) return false;
        T previous = std::exchange(value_, std::move(next));
        OnValueChanged.Invoke(previous, value_);
        return true;
    }

private:
    T value_;
};

}  // namespace Engine
