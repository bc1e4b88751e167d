#pragma once
// The session manager's flags, one set per device (false at start).
namespace Ruckmoor {

struct SessionFlags {
    bool isHost = false;                   ///< this device has started hosting at least once
    bool hideBots = false;                 ///< a remote human plays: bots hide
    bool startingClient = false;           ///< a client start through the relay is under way
    bool weHaveHostConnectErrors = false;  ///< the relay did not reach the host: host instead
    bool MaxCCU = false;                   ///< stays false; the menu reads it
};

/// The flags of the current device.
SessionFlags& Flags();

}  // namespace Ruckmoor
