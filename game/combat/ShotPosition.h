#pragma once
// The muzzle position of a shot request, in tenths of a unit: x and z each times 10, truncated
// towards zero to a 32-bit integer and narrowed to its low 16 bits (two's complement). The
// resolution is 0.1 units; positions outside -3276.8..3276.7 wrap.
#include <cstdint>

namespace Ruckmoor {

/// 12.37 gives 123, -4.06 gives -40, 3300 gives -32536 (33000 wrapped).
int16_t EncodeTenths(float coordinate);
/// [Units: world units]
float DecodeTenths(int16_t tenths);

}  // namespace Ruckmoor
