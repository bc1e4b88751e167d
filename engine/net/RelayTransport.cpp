#include "engine/net/RelayTransport.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/io/NetworkInterfaces.h"

namespace Engine {

RelayTransport::RelayTransport(const Settings& settings)
    : RelayTransport(EnetTransportConfigFrom(settings), settings.GetString("net.advertiseAddress")) {}

RelayTransport::RelayTransport(EnetTransportConfig config, std::string address)
    : EnetTransport(std::move(config)), advertiseAddress(std::move(address)) {
    // clients on other machines cannot use a loopback address
    if (advertiseAddress.empty()) advertiseAddress = FirstReachableAddress(AddressFamily::IPv4);
}

void RelayTransport::SetConnection(std::string address, uint16_t port) {
    config().connectAddress = std::move(address);
    config().connectPort = port;
}

bool RelayTransport::StartServer() {
    if (!EnetTransport::StartServer()) return false;
    OnServerPrepared.Invoke(advertiseAddress, boundPort());
    return true;
}

void RelayTransport::OnClientConnectionEnded(DisconnectReason reason, bool wasConnected) {
    switch (reason) {
        case DisconnectReason::BadRequest:
            return ReportError("bad request: the host refused the connection request");
        case DisconnectReason::Timeout:
            if (!wasConnected) return ReportError("no response received from host " + connectionAddress() + ":" + std::to_string(connectionPort()));
            return ReportError("the connection to the host timed out");
        case DisconnectReason::None:
            if (!wasConnected) return ReportError("no response received from host " + connectionAddress() + ":" + std::to_string(connectionPort()));
            return;
        default:
            return;
    }
}

void RelayTransport::OnStartFailed(const std::string& text) { ReportError(text); }

void RelayTransport::ReportError(const std::string& text) {
    LogWarning("Relay transport: " + text);
    if (errorHook) errorHook(text);
}

}  // namespace Engine
