/*
 * Replicates a list by sending each edit rather than the whole content. A server write goes
 * through Change, which checks the right to write, edits through Apply, publishes the delta and
 * raises the event. A receiver decodes the same delta in ApplyDelta and runs the same Apply, so
 * both sides share one set of bounds and edits. Deltas address entries by index, so they must
 * arrive complete and in order. WriteState and ReadState carry the full list for a spawn.
 */
#pragma once
// A list written only by the server. Every device sees OnListChanged for each change, in the
// server's order, with the kind of change, the index and the value.
// Delta form: uint8 kind, int32 index, then the value for Add, Insert and Value changes.
// State form: uint32 count, then the elements.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/ReplicatedBase.h"

namespace Engine {

// These numbers are the wire form. Clear must stay the highest, because ApplyDelta refuses any
// kind above it.
enum class ListChangeKind : uint8_t { Add = 0, Insert = 1, RemoveAt = 2, Value = 3, Clear = 4 };

template <class T>
struct ListChange {
    ListChangeKind kind;
    int index;          ///< the entry that changed (-1 for Clear)
    T value;            ///< new value (Add, Insert, Value) or the removed one (RemoveAt)
    // Default-constructed for the other kinds.
    T previousValue;    ///< Value changes: what the entry held before
};

template <class T>
class ReplicatedList : public ReplicatedBase {
public:
    /// Largest list a client accepts from the wire.
    static constexpr uint32_t kMaxCount = 4096;

    explicit ReplicatedList(NetComponent* owner) : ReplicatedBase(owner) {}

    int Count() const { return static_cast<int>(items_.size()); }
    // Bounds-checked: at() throws std::out_of_range, and a negative index becomes a huge size_t
    // and throws too.
    const T& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<T>& items() const { return items_; }
    bool Contains(const T& value) const;
    int IndexOf(const T& value) const;

    // ---- server only; refused and logged elsewhere ----
    void Add(const T& value) { Change(ListChangeKind::Add, Count(), value); }
    // An index equal to Count() is accepted and appends.
    void Insert(int index, const T& value) { Change(ListChangeKind::Insert, index, value); }
    // T{} only fills the parameter; Apply replaces it with the removed entry for the event, and it
    // is not sent.
    void RemoveAt(int index) { Change(ListChangeKind::RemoveAt, index, T{}); }
    bool Remove(const T& value);
    void Set(int index, const T& value) { Change(ListChangeKind::Value, index, value); }
    void Clear() { Change(ListChangeKind::Clear, -1, T{}); }

    Event<const ListChange<T>&> OnListChanged;

    void WriteState(WireWriter& w) const override;
    bool ReadState(WireReader& r) override;
    bool ApplyDelta(WireReader& r) override;

private:
    void Change(ListChangeKind kind, int index, const T& value);
    /// Applies a change; false (nothing changed) when the index is out of range.
    bool Apply(ListChangeKind kind, int index, const T& value, ListChange<T>& change);

    std::vector<T> items_;
};

// ---------------------------------------------------------------------------------------------

template <class T>
bool ReplicatedList<T>::Contains(const T& value) const {
    return IndexOf(value) >= 0;
}

template <class T>
int ReplicatedList<T>::IndexOf(const T& value) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == value) return static_cast<int>(i);
    return -1;
}

// Takes out the first match only: removing 5 from {5, 7, 5} leaves {7, 5}. False means no entry
// matched.
template <class T>
bool ReplicatedList<T>::Remove(const T& value) {
    const int index = IndexOf(value);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
}

// Apply runs before anything is encoded, so a bad index or a full list throws with the list
// unchanged, nothing sent and no event raised.
template <class T>
void ReplicatedList<T>::Change(ListChangeKind kind, int index, const T& value) {
    if (!CheckWrite()) return;
    ListChange<T> change{};
    if (!Apply(kind, index, value, change)) throw std::out_of_range("replicated list index " + std::to_string(index));
    Bytes delta;
    WireWriter w(delta);
    w.Le(static_cast<uint8_t>(kind));
    w.Le(static_cast<int32_t>(index));
    // The value is left out where the receiver can do without it. For int32_t elements a RemoveAt
    // takes 1 + 4 = 5 bytes and an Add takes 9.
    if (kind == ListChangeKind::Add || kind == ListChangeKind::Insert || kind == ListChangeKind::Value) WireWrite(w, value);
    Publish(delta);
    // Raised after publishing, so if a handler edits the list again, its delta follows this one.
    OnListChanged.Invoke(change);
}

template <class T>
bool ReplicatedList<T>::Apply(ListChangeKind kind, int index, const T& value, ListChange<T>& change) {
    const int count = Count();
    change = ListChange<T>{kind, index, value, T{}};
    switch (kind) {
        case ListChangeKind::Add:
            // On a receiver the index check catches a list out of step: with 3 entries, an Add at
            // index 4 is refused.
            if (index != count || items_.size() >= kMaxCount) return false;
            items_.push_back(value);
            return true;
        case ListChangeKind::Insert:
            if (index < 0 || index > count || items_.size() >= kMaxCount) return false;
            items_.insert(items_.begin() + index, value);
            return true;
        case ListChangeKind::RemoveAt:
            if (index < 0 || index >= count) return false;
            // Copied before the erase, as the event needs the removed value.
            change.value = items_[static_cast<size_t>(index)];
            items_.erase(items_.begin() + index);
            return true;
        case ListChangeKind::Value:
            if (index < 0 || index >= count) return false;
            change.previousValue = items_[static_cast<size_t>(index)];
            items_[static_cast<size_t>(index)] = value;
            return true;
        case ListChangeKind::Clear:
            if (index != -1) return false;
            items_.clear();
            return true;
    }
    // Reached only by a kind outside the enum.
    return false;
}

template <class T>
void ReplicatedList<T>::WriteState(WireWriter& w) const {
    w.Le(static_cast<uint32_t>(items_.size()));
    for (const T& item : items_) WireWrite(w, item);
}

template <class T>
bool ReplicatedList<T>::ReadState(WireReader& r) {
    uint32_t count = 0;
    if (!r.Le(count)) return false;
    // Checked before the vector is sized, so a corrupt count cannot trigger a huge allocation.
    if (count > kMaxCount) return r.Fail();
    // Decoding goes into a separate vector, so a payload that breaks off halfway leaves the
    // current list intact.
    std::vector<T> items(count);
    for (T& item : items)
        if (!WireRead(r, item)) return false;
    items_ = std::move(items);
    return true;
}

template <class T>
bool ReplicatedList<T>::ApplyDelta(WireReader& r) {
    uint8_t kind = 0;
    int32_t index = 0;
    // The range is tested on the raw byte, before the cast to the enum.
    if (!r.Le(kind) || !r.Le(index) || kind > static_cast<uint8_t>(ListChangeKind::Clear)) return false;
    const auto k = static_cast<ListChangeKind>(kind);
    T value{};
    if ((k == ListChangeKind::Add || k == ListChangeKind::Insert || k == ListChangeKind::Value) && !WireRead(r, value))
        return false;
    // Leftover bytes are refused before Apply, so a malformed delta changes nothing and raises no
    // event.
    if (!r.atEnd()) return false;
    ListChange<T> change{};
    if (!Apply(k, index, value, change)) return false;
    OnListChanged.Invoke(change);
    return true;
}

}  // namespace Engine
