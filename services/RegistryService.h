#pragma once
// The reference backup host registry's request handling, apart from HTTP: one SOAP 1.1 request
// body in, one answer out. It keeps the last published entry and hands it out until it expires.
//   GetSingleConf(DBserver, mID, Password)           -> GetSingleConfResult "address:port~1" (or empty)
//   SendConfessData(DBserver, InMsg, mGUID, Password) -> SendConfessDataResult "true"
// Refused with a SOAP fault and HTTP 500: a wrong password, a DOCTYPE, a body that is not a SOAP
// request of these operations, an InMsg that is not a host and port. Bodies over the limit get
// 413. Each publish is logged, never the password. Safe to call from several threads.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Services {

struct RegistryConfig {
    std::string password = "&&*&&^++q";  ///< the game's default registryPassword
    std::string operationNamespace = "urn:ruckmoor:backup-registry";
    double expirySeconds = 3600;          ///< [Units: s] a published entry is handed out this long
    size_t maxBodyBytes = 64 * 1024;
};

struct RegistryReply {
    int status = 200;
    std::string body;  ///< text/xml; charset=utf-8
};

class RegistryService {
public:
    explicit RegistryService(RegistryConfig config = {}) : config_(std::move(config)) {}

    const RegistryConfig& config() const { return config_; }
    /// Answers one POSTed body; `now` [Units: s] is any steady clock.
    RegistryReply Handle(std::string_view body, double now);

private:
    struct Entry {
        std::string inMsg;
        double publishedAt = 0;
    };
    RegistryReply Fetch(double now);
    RegistryReply Publish(const std::string& inMsg, const std::string& gameId, double now);

    RegistryConfig config_;
    std::mutex mutex_;
    std::optional<Entry> last_;
};

}  // namespace Services
