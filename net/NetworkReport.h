#pragma once
// The "network" object of the match report: how this device entered its first match of the run.
//   {"mode": "LAN", "path": "discovered" | "hosted", "host": "a.b.c.d", "port": p, ...}
// Every connectivity flow builds its object from this common part and adds its own counters.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Ruckmoor {

struct MatchEntry {
    std::string path;  ///< "discovered": joined a host it found; "hosted": hosted its own match
    std::string host;  ///< the host's address; this device's own when it hosted
    uint16_t port = 0; ///< the port of the host's session transport
};

/// {"mode", "path", "host", "port"}; before any entry "path" is null, "host" empty, "port" 0.
nlohmann::json NetworkReport(const std::string& mode, const std::optional<MatchEntry>& entry);

}  // namespace Ruckmoor
