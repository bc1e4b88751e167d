#include "net/NetworkReport.h"

namespace Ruckmoor {

nlohmann::json NetworkReport(const std::string& mode, const std::optional<MatchEntry>& entry,
                             const nlohmann::json& details) {
    nlohmann::json report;
    report["mode"] = mode;
    report["path"] = entry ? nlohmann::json(entry->path) : nlohmann::json(nullptr);
    report["host"] = entry ? entry->host : std::string();
    report["port"] = entry ? entry->port : 0;
    if (details.is_object()) report.update(details);
    return report;
}

}  // namespace Ruckmoor
