#pragma once
// What a hosting device announces to the matchmaking server: the address clients can reach it
// at, and the match data "name", "ip" and "port".
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "matchmaking/MatchDataTable.h"

namespace Engine {
class Settings;
}

namespace Ruckmoor {

/// "Tobrin's Match " address ":" port ":" the local time of day as HH:MM.
std::string MatchName(const std::string& address, int32_t port, const std::tm& localTime);

/// "name" (MatchName), "ip" (text) and "port" (integer), in that order.
Pairwell::MatchDataTablePtr AnnouncedMatchData(const std::string& address, int32_t port, const std::tm& localTime);

/// The address a host announces: the relayed address when the host is reached through a relay;
/// else the transport's when "net.advertiseAddress" is set (the transport reports it), else this
/// device's public address when "externalIPSource" is set and the lookup has answered, else the
/// transport's (the first non-loopback local address).
std::string AnnouncedAddress(const Engine::Settings& settings, const std::string& relayAddress,
                             const std::optional<std::string>& externalIP, bool relayed = false);

/// The current local time of day.
std::tm LocalTimeNow();

}  // namespace Ruckmoor
