#pragma once
// Choosing a match from the matchmaking server's list and reading where its host is.
#include <optional>
#include <string>

#include "matchmaking/Match.h"
#include "engine/io/HostAddress.h"

namespace Engine {
class Random;
}

namespace Ruckmoor {

/// The index of the listed match to join out of `count`: uniform in 0 <= i < count - 1, and 0
/// when count is 0, 1 or 2. The last listed match is chosen only when it is the only one.
int ListedMatchIndex(int count, Engine::Random& random);

/// The host a listed match announces: its "ip" text and its integer "port" (1..65535). None when
/// the match has no data, no "ip", no "port", or values of another kind; `problem` says which.
std::optional<Engine::HostAddress> ListedMatchAddress(const Pairwell::Match& match, std::string& problem);

}  // namespace Ruckmoor
