#pragma once
// What the online and LAN flows need of the game's session manager. They find, join and announce
// matches; the session manager hosts and joins. The flows live below the game and reach it only
// through this interface.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Ruckmoor {

class MatchSession {
public:
    virtual ~MatchSession() = default;

    /// Chooses a match scene and starts hosting on this device.
    virtual void CreateMatch() = 0;
    /// Starts a client of the match hosted at `host`:`port`; false when none could be started
    /// (logged).
    virtual bool JoinMatchAt(const std::string& host, uint16_t port) = 0;
    /// The name of the stored game mode ("TDM", "CTF"; a number naming no mode as its decimal text).
    virtual std::string StoredGameModeName() const = 0;
    /// The port this device's session transport accepts clients on while it hosts; none before the
    /// transport listens, and on a client.
    virtual std::optional<uint16_t> HostingPort() const = 0;
    /// This device's encoded join message, sent as the payload of a client start. Throws when the
    /// stored character choice cannot be read.
    virtual std::vector<uint8_t> EncodedJoinMessage() const = 0;
};

}  // namespace Ruckmoor
