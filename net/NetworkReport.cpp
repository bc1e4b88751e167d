#include "net/NetworkReport.h"

namespace Ruckmoor {

nlohmann::json NetworkReport(const std::string& mode, const MatchEntry& entry, const nlohmann::json& details) {
    nlohmann::json report = {{"mode", mode}, {"path", nullptr}, {"host", nullptr}, {"port", nullptr}};
    if (entry.entered()) {
        report["path"] = entry.path;
        report["host"] = entry.host;
        report["port"] = entry.port;
    }
    if (details.is_object()) report.update(details);
    return report;
}

nlohmann::json TextOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace Ruckmoor
