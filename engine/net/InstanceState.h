#pragma once
// The replicated fields of a template instance in its compact spawn. Each connection keeps a
// baseline per template, on both sides: the fields of the last instance of that template it
// carried (the channel is reliable and ordered, so both hold the same one). A spawn carries
// only the fields whose bytes differ from it:
//   uint8  networked components, then for each its uint8 number of replicated fields
//   bytes  ceil(fields / 8): bit i (byte i / 8, lowest bit first) set when field i follows
//   then each field that follows: varint length, the field's state bytes (Replicated's form)
//          without their trailing zero bytes, at most 64 of them (a field reads zeros past
//          the end: an id or a count of a few bits costs a byte or two, not eight)
// Fields are counted over all components in wire order. Without a baseline of the same layout
// (the template's first instance on the connection) every field follows. The lengths let a
// receiver keep its baseline even when it cannot make the instance.
#include <optional>
#include <span>
#include <vector>

#include "engine/net/Wire.h"

namespace Engine {

class NetworkObject;

struct InstanceFields {
    std::vector<uint8_t> layout;  ///< replicated fields of each networked component
    std::vector<Bytes> fields;    ///< each field's state bytes, in wire order (a receiver's: as sent)
};

/// The object's fields as they are (its networked components as collected at its spawn).
InstanceFields ReadInstanceFields(const NetworkObject& object);
/// `now` as changes from `baseline` (null, or another layout: every field).
Bytes EncodeInstanceFields(const InstanceFields& now, const InstanceFields* baseline);
/// The fields a spawn describes; nothing when malformed: a layout or mask that does not fit,
/// a length past the end, a field left out without a baseline of the same layout, bytes left.
std::optional<InstanceFields> DecodeInstanceFields(std::span<const uint8_t> bytes, const InstanceFields* baseline);
/// Gives the object these fields (no change events); false when they do not fit its components.
bool ApplyInstanceFields(NetworkObject& object, const InstanceFields& fields);

}  // namespace Engine
