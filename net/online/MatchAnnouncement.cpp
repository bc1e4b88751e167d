#include "net/online/MatchAnnouncement.h"

#include <cstdio>

#include "engine/core/Settings.h"
#include "matchmaking/MatchData.h"

namespace Ruckmoor {

std::string MatchName(const std::string& address, int32_t port, const std::tm& localTime) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", localTime.tm_hour % 24, localTime.tm_min % 60);
    return "Tobrin's Match " + address + ":" + std::to_string(port) + ":" + time;
}

Pairwell::MatchDataTablePtr AnnouncedMatchData(const std::string& address, int32_t port, const std::tm& localTime) {
    auto table = std::make_shared<Pairwell::MatchDataTable>();
    table->Set("name", std::make_shared<Pairwell::MatchData>(MatchName(address, port, localTime)));
    table->Set("ip", std::make_shared<Pairwell::MatchData>(address));
    table->Set("port", std::make_shared<Pairwell::MatchData>(port));
    return table;
}

std::string AnnouncedAddress(const Engine::Settings& settings, const std::string& relayAddress,
                             const std::optional<std::string>& externalIP, bool relayed) {
    if (relayed) return relayAddress;
    if (!settings.GetString("net.advertiseAddress").empty()) return relayAddress;
    if (!settings.GetString("externalIPSource").empty() && externalIP && !externalIP->empty()) return *externalIP;
    return relayAddress;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace Ruckmoor
