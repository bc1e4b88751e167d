#pragma once
// How a device entered its first match of the run, as the "network" object of its report:
//   {"mode": "Online", "path": "joined", "host": "203.0.113.9", "port": 7777, ...details}
// Each connectivity flow fills an entry and adds the details of its own mode.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Ruckmoor {

struct MatchEntry {
    std::string path;   ///< how the match was entered ("joined", "hosted", ...); empty: not yet
    std::string host;   ///< the host's address (this device's own when it hosts)
    uint16_t port = 0;  ///< the host's port

    bool entered() const { return !path.empty(); }
};

/// The "network" object: mode, path, host and port (null until entered), then `details`' fields.
nlohmann::json NetworkReport(const std::string& mode, const MatchEntry& entry, const nlohmann::json& details = {});

/// `text` as a JSON text, or null when there is none.
nlohmann::json TextOrNull(const std::optional<std::string>& text);

}  // namespace Ruckmoor
