/*
 * Captures an object's replicated fields as separate byte strings, packs the ones that differ from
 * a baseline, and reverses both steps on the receiver. ReadInstanceFields supplies what
 * EncodeInstanceFields packs; DecodeInstanceFields rebuilds a full set, which ApplyInstanceFields
 * reads into the object's fields. No baseline is stored here: the caller passes it in.
 */
#include "engine/net/InstanceState.h"

#include "engine/net/NetComponent.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/ReplicatedBase.h"

namespace Engine {

namespace {

size_t MaskBytes(size_t fields) { return (fields + 7) / 8; }

// Trimmed drops at most this many zeros and ApplyInstanceFields appends exactly this many, so both
// must keep using the same limit.
constexpr size_t kRestoredZeros = 64;

/// The bytes without their trailing zeros (no more than a receiver restores).
std::span<const uint8_t> Trimmed(const Bytes& bytes) {
    // The bytes 5, 0, 0, 0 shrink to one byte; 100 zeros shrink only to 36.
    size_t n = bytes.size();
    while (n > 0 && bytes[n - 1] == 0 && bytes.size() - n < kRestoredZeros) --n;
    return std::span<const uint8_t>(bytes.data(), n);
}

size_t FieldCount(const std::vector<uint8_t>& layout) {
    size_t n = 0;
    for (uint8_t fields : layout) n += fields;
    return n;
}

}  // namespace

InstanceFields ReadInstanceFields(const NetworkObject& object) {
    InstanceFields out;
    for (const NetComponent* c : object.netComponents()) {
        out.layout.push_back(static_cast<uint8_t>(c->replicatedFields().size()));
        for (const ReplicatedBase* f : c->replicatedFields()) {
            Bytes bytes;
            WireWriter w(bytes);
            f->WriteState(w);
            out.fields.push_back(std::move(bytes));
        }
    }
    return out;
}

Bytes EncodeInstanceFields(const InstanceFields& now, const InstanceFields* baseline) {
    // Fields are matched by index alone, so another layout would pair unrelated fields or index
    // past the baseline's end.
    if (baseline && baseline->layout != now.layout) baseline = nullptr;
    Bytes out;
    WireWriter w(out);
    w.Le(static_cast<uint8_t>(now.layout.size()));
    for (uint8_t fields : now.layout) w.Le(fields);
    Bytes mask(MaskBytes(now.fields.size()), 0);
    for (size_t i = 0; i < now.fields.size(); ++i)
        if (!baseline || baseline->fields[i] != now.fields[i]) mask[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    w.Raw(mask.data(), mask.size());
    for (size_t i = 0; i < now.fields.size(); ++i) {
        if (!(mask[i / 8] >> (i % 8) & 1)) continue;
        const auto sent = Trimmed(now.fields[i]);
        WriteVarint(w, sent.size());
        w.Raw(sent.data(), sent.size());
    }
    return out;
}

std::optional<InstanceFields> DecodeInstanceFields(std::span<const uint8_t> bytes, const InstanceFields* baseline) {
    WireReader r(bytes);
    InstanceFields out;
    uint8_t components = 0;
    if (!r.Le(components)) return std::nullopt;
    out.layout.resize(components);
    for (uint8_t& fields : out.layout)
        if (!r.Le(fields)) return std::nullopt;
    const size_t count = FieldCount(out.layout);
    Bytes mask(MaskBytes(count), 0);
    if (!r.Raw(mask.data(), mask.size())) return std::nullopt;
    // With 10 fields the mask has 2 bytes and the last may use only bits 0 and 1. A multiple of 8
    // has no spare bits, and zero fields leave no last byte to look at.
    if (count % 8 && mask.back() >> (count % 8)) return std::nullopt;  // bits beyond the last field
    if (baseline && baseline->layout != out.layout) baseline = nullptr;
    out.fields.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (!(mask[i / 8] >> (i % 8) & 1)) {
            if (!baseline) return std::nullopt;
            // Copying the unchanged field makes the result complete, so it can serve as a baseline
            // itself.
            out.fields[i] = baseline->fields[i];
            continue;
        }
        uint64_t length = 0;
        // The length is checked before the resize, so a false one cannot cause a huge allocation.
        if (!ReadVarint(r, length) || length > r.remaining()) return std::nullopt;
        out.fields[i].resize(length);
        if (!r.Raw(out.fields[i].data(), length)) return std::nullopt;
    }
    if (!r.atEnd()) return std::nullopt;
    return out;
}

// Fields are written as the walk proceeds, so false can be returned after earlier ones have
// already changed.
bool ApplyInstanceFields(NetworkObject& object, const InstanceFields& fields) {
    const std::vector<NetComponent*>& components = object.netComponents();
    if (components.size() != fields.layout.size()) return false;
    size_t next = 0;
    for (size_t c = 0; c < components.size(); ++c) {
        const auto& replicated = components[c]->replicatedFields();
        if (replicated.size() != fields.layout[c]) return false;
        for (ReplicatedBase* f : replicated) {
            // the zeros the sender left off, and no further: the field must read every byte sent
            Bytes bytes = fields.fields[next++];
            const size_t sent = bytes.size();
            bytes.resize(sent + kRestoredZeros, 0);
            WireReader r(bytes);
            // One byte sent gives a 65-byte buffer: a field reading 8 leaves 57 and passes, one
            // reading nothing leaves 65 and fails.
            if (!f->ReadState(r) || r.remaining() > kRestoredZeros) return false;
        }
    }
    return true;
}

}  // namespace Engine
