#pragma once
// The "network" object of the match report: how this device entered its first match of the run.
//   {"mode": "LAN", "path": "discovered" | "hosted", "host": "a.b.c.d", "port": p, ...}
//   {"mode": "Online", "path": "joined" | "hosted" | "backup", "host": …, "port": p, ...}
// Every connectivity flow builds its object from this common part and adds its own fields.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {
struct RelayStatus;
}

namespace Ruckmoor {

struct MatchEntry {
    std::string path;  ///< how the match was entered, in the words of the flow's mode
    std::string host;  ///< the host's address; this device's own when it hosted
    uint16_t port = 0; ///< the port of the host's session transport
};

/// {"mode", "path", "host", "port"} and then the fields of `details`; before any entry "path" is
/// null, "host" empty, "port" 0.
nlohmann::json NetworkReport(const std::string& mode, const std::optional<MatchEntry>& entry,
                             const nlohmann::json& details = nlohmann::json::object());

/// Adds how the session travelled: "transport" ("relayed" through a relay, "punched" when the
/// pair moved from it onto a direct path, else "direct") and "relay" (null without one
/// configured, else {"server", "relayedAddress", "allocation", "bytesToRelay", "bytesFromRelay",
/// "dropped", "direct": {"switchedAt", "fellBackAt" (s of real time), "switchedAtGameTime",
/// "fellBackAtGameTime" (the same moments in s of game time, -1 without a game clock), "bytesDirectOut",
/// "bytesDirectIn", "connectedAt" (a client's relayed session up, s of real time, or null),
/// "bytesToRelayAfterSwitch"}}; bytes of UDP payload).
void AddTransportReport(nlohmann::json& network, const Engine::RelayStatus* relay);

}  // namespace Ruckmoor
