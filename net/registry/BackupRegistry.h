#pragma once
// The backup host registry client: every hosting device publishes its announced address there,
// and every session manager fetches the last published host when it starts, as a fallback for
// when the matchmaking server cannot be reached. Requests are SOAP 1.1 POSTs (RegistrySoap.h)
// with a 5-second time-out, polled once per frame by the timed routine WaitForRequest, which the
// session manager runs. Only a fetch answer naming a host and a port changes BackUpIP/BackUpPort.
// Settings (none shown to the player):
//   registryEndpoint   HTTP address of the service, its path ending in "dbhand.asmx" (no default:
//                      without it nothing is fetched or published)
//   registryNamespace  XML namespace of the service's operations
//   registryPassword   sent in Password (secret: never logged)
#include <string>

#include "engine/core/Routine.h"
#include "net/MatchSession.h"

namespace Engine {
class Settings;
}

namespace Ruckmoor {

class BackupRegistry {
public:
    static constexpr const char* kEndpointSetting = "registryEndpoint";
    static constexpr const char* kNamespaceSetting = "registryNamespace";
    static constexpr const char* kPasswordSetting = "registryPassword";
    static constexpr const char* kDefaultNamespace = "urn:ruckmoor:backup-registry";
    static constexpr const char* kDefaultPassword = "&&*&&^++q";
    static constexpr long kTimeoutSeconds = 5;

    /// Marks the password setting secret, so that the settings never log it.
    static void MarkSecrets(Engine::Settings& settings);

    explicit BackupRegistry(MatchSession& session) : session_(session) {}
    void Configure(const Engine::Settings& settings);

    /// Fetches the last published host into BackUpIP/BackUpPort.
    Engine::Routine GetAMatch();
    /// Publishes currentIP ":" currentPort.
    Engine::Routine PostAMatch();
    /// Sends one request and reads its answer.
    Engine::Routine WaitForRequest(std::string request);

    /// A fetch is under way.
    bool fetching() const { return fetchesInFlight_ > 0; }

private:
    void ReadAnswer(const std::string& body);

    MatchSession& session_;
    std::string endpoint_;
    std::string namespace_ = kDefaultNamespace;
    std::string password_ = kDefaultPassword;
    int fetchesInFlight_ = 0;
    bool loggedNoEndpoint_ = false;
};

}  // namespace Ruckmoor
