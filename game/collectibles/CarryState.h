#pragma once
// Where a spawner's carried collectible (a team flag) is, as every device follows it.
#include <string_view>


namespace Ruckmoor {

enum class CarryState { Home, Carried, Dropped };

/// "home", "carried" or "dropped" (the report's words).
constexpr std::string_view CarryStateName(CarryState state) {
    switch (state) {
        case CarryState::Home: return "home";
        case CarryState::Carried: return "carried";
        case CarryState::Dropped: return "dropped";
    }
    return "home";
}

}  // namespace Ruckmoor
