// How a session travelled, as the report shows it: direct without a relay, relayed through one,
// punched when the pair moved from the relay onto a direct path, and direct again when a
// configured relay could not be used.
#include <gtest/gtest.h>

#include "engine/net/RelayTransport.h"
#include "net/NetworkReport.h"

using namespace Ruckmoor;

TEST(TransportReport, DirectRelayedOrFallenBack) {
    const Engine::RelayStatus relayed{.relayed = true, .server = "10.90.0.2:3478", .relayedAddress = "10.90.0.2:49160",
                                      .allocation = "released", .bytesToRelay = 5000, .bytesFromRelay = 7000, .dropped = 2};
    const Engine::RelayStatus refused{.relayed = false, .server = "10.90.0.2:3478", .allocation = "failed"};
    const Engine::RelayStatus punched{.relayed = true, .server = "10.90.0.2:3478", .relayedAddress = "10.90.0.2:49160",
                                      .allocation = "allocated", .bytesToRelay = 900, .bytesFromRelay = 800,
                                      .punched = true, .switchedAt = {12.5}, .switchedAtGameTime = {10.25}, .bytesDirectOut = 40000, .bytesDirectIn = 30000,
                                      .connectedAt = 11.75, .bytesToRelayAfterSwitch = 300};
    const nlohmann::json noDirect = {{"switchedAt", nlohmann::json::array()}, {"fellBackAt", nlohmann::json::array()},
                                     {"switchedAtGameTime", nlohmann::json::array()},
                                     {"fellBackAtGameTime", nlohmann::json::array()},
                                     {"bytesDirectOut", 0}, {"bytesDirectIn", 0},
                                     {"connectedAt", nullptr}, {"bytesToRelayAfterSwitch", 0}};
    const Engine::RelayStatus none{};
    struct Case {
        const char* name;
        const Engine::RelayStatus* status;
        const char* transport;
        nlohmann::json relay;
    } cases[] = {
        {"no relay transport", nullptr, "direct", nullptr},
        {"no relay configured", &none, "direct", nullptr},
        {"through the relay", &relayed, "relayed",
         {{"server", "10.90.0.2:3478"}, {"relayedAddress", "10.90.0.2:49160"}, {"allocation", "released"},
          {"bytesToRelay", 5000}, {"bytesFromRelay", 7000}, {"dropped", 2}, {"direct", noDirect}}},
        {"moved onto a direct path", &punched, "punched",
         {{"server", "10.90.0.2:3478"}, {"relayedAddress", "10.90.0.2:49160"}, {"allocation", "allocated"},
          {"bytesToRelay", 900}, {"bytesFromRelay", 800}, {"dropped", 0},
          {"direct", {{"switchedAt", {12.5}}, {"fellBackAt", nlohmann::json::array()}, {"switchedAtGameTime", {10.25}},
                      {"fellBackAtGameTime", nlohmann::json::array()}, {"bytesDirectOut", 40000},
                      {"bytesDirectIn", 30000}, {"connectedAt", 11.75}, {"bytesToRelayAfterSwitch", 300}}}}},
        {"relay refused", &refused, "direct",
         {{"server", "10.90.0.2:3478"}, {"relayedAddress", nullptr}, {"allocation", "failed"},
          {"bytesToRelay", 0}, {"bytesFromRelay", 0}, {"dropped", 0}, {"direct", noDirect}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json network = NetworkReport("Online", MatchEntry{"hosted", "10.90.0.2", 49160});
        AddTransportReport(network, c.status);
        EXPECT_EQ(network["transport"], c.transport);
        EXPECT_EQ(network["relay"], c.relay);
        EXPECT_EQ(network["path"], "hosted");  // the flow's own fields stay
    }
}
