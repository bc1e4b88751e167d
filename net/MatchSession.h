#pragma once
// What the online and LAN flows need of the game's session manager. They find, join and announce
// matches; the session manager hosts and joins. The flows live below the game and reach it only
// through this interface and the few fields they share with it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Pairwell {
class Matchmaker;
}

namespace Ruckmoor {

class MatchSession {
public:
    virtual ~MatchSession() = default;

    // ---- fields shared with the flows ----
    std::optional<std::string> BackUpIP;    ///< the backup host's address, from the registry
    std::optional<std::string> BackUpPort;  ///< its port as decimal text
    std::string currentIP;                  ///< announced address of the match this device hosts
    int32_t currentPort = 0;                ///< announced port of that match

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
    /// The match this device hosts is reached through a relay (the address it prepared is the
    /// relay's).
    virtual bool HostsThroughRelay() const { return false; }
    /// This device's encoded join message, sent as the payload of a client start. Throws when the
    /// stored character choice cannot be read.
    virtual std::vector<uint8_t> EncodedJoinMessage() const = 0;

    /// The matchmaking client, when the scene gives one.
    virtual Pairwell::Matchmaker* MatchmakingClient() const = 0;
    /// Publishes currentIP:currentPort to the backup host registry.
    virtual void PostAMatch() = 0;
    /// This device has started hosting at least once in this run.
    virtual bool HasHosted() const = 0;
    /// Bots hide while a remote human plays; cleared whenever this device falls back to hosting.
    virtual void SetHideBots(bool hide) = 0;
    /// Set just before a client start through the relay, so that its failure leads to hosting.
    virtual void SetStartingClient(bool starting) = 0;
    /// Tells the player, over the match that comes next, why it is not the one they asked for.
    virtual void TellPlayer(const std::string& notice) = 0;
};

}  // namespace Ruckmoor
