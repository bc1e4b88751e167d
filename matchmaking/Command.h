#pragma once
// What a request asks of the matchmaking server; written on the wire as the decimal value.
#include <cstdint>

namespace Pairwell {

enum class Command : int32_t {
    GET_MATCH = 0,
    GET_MATCH_LIST = 1,
    CREATE_MATCH = 2,
    DESTROY_MATCH = 3,
    JOIN_MATCH = 4,
    LEAVE_MATCH = 5,
    SET_MATCH_DATA = 6,
};

}  // namespace Pairwell
