#pragma once
// The relay transport the session manager configures: a connection address and port set before
// a start, a server-prepared notification after a host start, and an error hook that receives
// the transport's failures as text. Our relay reaches the host directly over ENet, so the
// "relay address" a host announces is the address clients can reach it on.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/net/EnetTransport.h"

namespace Engine {

class Settings;

class RelayTransport : public EnetTransport {
public:
    /// Reads "net.port" (listen port, 0: any free port), "net.advertiseAddress" (default: the
    /// first local IPv4 address) and the ENet settings.
    explicit RelayTransport(const Settings& settings);
    explicit RelayTransport(EnetTransportConfig config, std::string advertiseAddress = {});

    /// Where a client start connects (the host's relay address and port).
    void SetConnection(std::string address, uint16_t port);
    const std::string& connectionAddress() const { return config().connectAddress; }
    uint16_t connectionPort() const { return config().connectPort; }
    /// The address announced to clients with the server-prepared notification.
    std::string advertiseAddress;

    /// Raised after a server start with the address and port clients use.
    Event<const std::string&, uint16_t> OnServerPrepared;
    /// Receives every failure of the transport as text.
    std::function<void(const std::string&)> errorHook;

    bool StartServer() override;

protected:
    void OnClientConnectionEnded(DisconnectReason reason, bool wasConnected) override;
    void OnStartFailed(const std::string& text) override;

private:
    void ReportError(const std::string& text);
};

}  // namespace Engine
