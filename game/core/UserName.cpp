#include "game/core/UserName.h"

#include <cstdio>

namespace Ruckmoor {

std::string UserName(int n) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "User%04d", n);
    return buffer;
}

}  // namespace Ruckmoor
