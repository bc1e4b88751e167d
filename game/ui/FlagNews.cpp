#include "game/ui/FlagNews.h"

#include <optional>

namespace Ruckmoor {

std::string_view FlagEventWord(FlagEvent event) {
    switch (event) {
        case FlagEvent::Taken: return "TAKEN";
        case FlagEvent::Dropped: return "DROPPED";
        case FlagEvent::Returned: return "RETURNED";
        case FlagEvent::Captured: return "CAPTURED";
    }
    return "TAKEN";
}

namespace {
std::optional<FlagEvent> Change(CarryState from, CarryState to) {
    if (from == to) return std::nullopt;
    if (to == CarryState::Carried) return FlagEvent::Taken;
    if (to == CarryState::Dropped) return FlagEvent::Dropped;
    // home again: from the ground it was returned, from a carrier's hands it was captured
    return from == CarryState::Carried ? FlagEvent::Captured : FlagEvent::Returned;
}
}  // namespace

std::vector<FlagNewsItem> FlagNews::Update(const std::map<int, CarryState>& states) {
    std::vector<FlagNewsItem> news;
    for (const auto& [team, state] : states) {
        const auto seen = last_.find(team);
        if (seen != last_.end())
            if (const auto event = Change(seen->second, state)) news.push_back({team, *event});
    }
    last_ = states;
    return news;
}

}  // namespace Ruckmoor
