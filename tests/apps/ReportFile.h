#pragma once
// Reading the JSON report a run of the game wrote (--report FILE) in process tests.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace Ruckmoor::Testing {

/// The report in `file`; null when the run wrote none, discarded JSON when it is malformed.
inline nlohmann::json ReadReport(const std::string& file) {
    std::ifstream in(file);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

/// The character named `name` in a report, or null.
inline nlohmann::json CharacterNamed(const nlohmann::json& report, const std::string& name) {
    if (report.contains("characters"))
        for (const auto& c : report["characters"])
            if (c["name"] == name) return c;
    return nullptr;
}

}  // namespace Ruckmoor::Testing
