#pragma once
// The names bots play under. A bot on the host is first called "User" with a number, as a fresh
// human player is, and then, with a second draw, possibly takes a name of the list.
#include <array>
#include <string>
#include <string_view>

namespace Engine {
class Random;
}

namespace Ruckmoor {

/// The list names by position. The second draw never yields position 0.
inline constexpr std::array<std::string_view, 25> kBotNames = {
    "ZivAvuz2",   "MK_runner", "FleetGen",    "TOysWIN", "45TestMna",  "Sweden!",    "asd!",
    "Navy!!!",    "sarge",     "mike",        "sEEsAA",  "!!Avenger!!", "Marines",   "Zombie",
    "Footballer", "Battler",   "YEAH!",       "Lets tango", "Спартак", "Борис21",    "Вячеслав",
    "V_Альберт",  "Алексей",   "Bierland44",  "Santiago",
};

/// The two name draws of a bot: n from 1 to 9998 gives "User" + n in four digits, then k from 1
/// to 49 replaces it by the list name at position k when k is below 25 (24 chances in 49).
std::string DrawBotName(Engine::Random& random);

}  // namespace Ruckmoor
