#include "net/NetworkReport.h"

#include "engine/net/RelayTransport.h"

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

void AddTransportReport(nlohmann::json& network, const Engine::RelayStatus* relay) {
    network["transport"] = relay && relay->relayed ? (relay->punched ? "punched" : "relayed") : "direct";
    if (!relay || relay->server.empty()) {
        network["relay"] = nullptr;
        return;
    }
    network["relay"] = {{"server", relay->server},
                        {"relayedAddress", relay->relayedAddress.empty() ? nlohmann::json(nullptr) : nlohmann::json(relay->relayedAddress)},
                        {"allocation", relay->allocation},
                        {"bytesToRelay", relay->bytesToRelay},
                        {"bytesFromRelay", relay->bytesFromRelay},
                        {"dropped", relay->dropped},
                        {"direct", {{"switchedAt", relay->switchedAt},
                                    {"fellBackAt", relay->fellBackAt},
                                    {"switchedAtGameTime", relay->switchedAtGameTime},
                                    {"fellBackAtGameTime", relay->fellBackAtGameTime},
                                    {"bytesDirectOut", relay->bytesDirectOut},
                                    {"bytesDirectIn", relay->bytesDirectIn},
                                    {"connectedAt", relay->connectedAt < 0 ? nlohmann::json(nullptr) : nlohmann::json(relay->connectedAt)},
                                    {"bytesToRelayAfterSwitch", relay->bytesToRelayAfterSwitch}}}};
}

}  // namespace Ruckmoor
