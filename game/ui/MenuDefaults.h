#pragma once
// The settings the main menu writes into the preferences store when they are missing.
#include <string>

#include "game/core/UserName.h"

namespace Engine {
class Prefs;
class Random;
}  // namespace Engine

namespace Ruckmoor {

/// Writes every missing default: the player name "User" + 4 digits (1..9998), network mode 0,
/// music and recording "true", volume 1, and the encrypted "0" for the active character.
/// Throws when the character choice cannot be encrypted (no encryptor).
void WriteMissingPreferenceDefaults(Engine::Prefs& prefs, Engine::Random& random);

}  // namespace Ruckmoor
