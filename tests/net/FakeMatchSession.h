#pragma once
// A session manager that only records what the connectivity flows ask of it: nothing hosts,
// nothing connects.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/MatchSession.h"

namespace Ruckmoor::Testing {

struct FakeMatchSession : MatchSession {
    void CreateMatch() override { ++matchesCreated; }
    bool JoinMatchAt(const std::string& host, uint16_t port) override {
        joins.emplace_back(host, port);
        joinedWithStartingClient = startingClient;
        return clientStarts;
    }
    std::string StoredGameModeName() const override { return mode; }
    std::optional<uint16_t> HostingPort() const override { return hostingPort; }
    std::vector<uint8_t> EncodedJoinMessage() const override { return {'j', 'o', 'i', 'n'}; }
    Pairwell::Matchmaker* MatchmakingClient() const override { return matchmaker; }
    void PostAMatch() override { ++publishes; }
    bool HasHosted() const override { return hosted; }
    void SetHideBots(bool hide) override { hideBots = hide; }
    void SetStartingClient(bool starting) override { startingClient = starting; }
    void TellPlayer(const std::string& notice) override { notices.push_back(notice); }

    std::string mode = "TDM";
    std::optional<uint16_t> hostingPort;  ///< answer of HostingPort
    Pairwell::Matchmaker* matchmaker = nullptr;
    bool hosted = false;        ///< answer of HasHosted
    bool clientStarts = true;   ///< answer of JoinMatchAt
    int matchesCreated = 0;
    int publishes = 0;
    std::vector<std::pair<std::string, uint16_t>> joins;
    bool hideBots = true;
    bool startingClient = false;
    bool joinedWithStartingClient = false;
    std::vector<std::string> notices;  ///< told to the player, in order
};

}  // namespace Ruckmoor::Testing
