#pragma once
// The name a fresh player goes by until it picks its own, and the first draw of a bot's name.
#include <string>

namespace Ruckmoor {

/// "User" followed by `n` with at least four digits (User0042).
std::string UserName(int n);

}  // namespace Ruckmoor
