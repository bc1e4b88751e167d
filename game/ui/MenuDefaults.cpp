#include "game/ui/MenuDefaults.h"

#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "game/core/Encryptor.h"
#include "game/core/PrefsKeys.h"

namespace Ruckmoor {

void WriteMissingPreferenceDefaults(Engine::Prefs& prefs, Engine::Random& random) {
    if (!prefs.HasKey(PrefsKeys::playerName)) prefs.SetString(PrefsKeys::playerName, UserName(random.Range(1, 9999)));
    if (!prefs.HasKey(PrefsKeys::networkMode)) prefs.SetInt(PrefsKeys::networkMode, 0);
    if (!prefs.HasKey(PrefsKeys::playMusic)) prefs.SetString(PrefsKeys::playMusic, "true");
    if (!prefs.HasKey(PrefsKeys::appVolume)) prefs.SetFloat(PrefsKeys::appVolume, 1.0f);
    if (!prefs.HasKey(PrefsKeys::recordGame)) prefs.SetString(PrefsKeys::recordGame, "true");
    if (!prefs.HasKey(PrefsKeys::activeTank)) prefs.SetString(PrefsKeys::activeTank, Encryptor::Encrypt("0"));
}

}  // namespace Ruckmoor
