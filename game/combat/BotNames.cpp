#include "game/combat/BotNames.h"

#include "engine/core/Random.h"
#include "game/core/UserName.h"

namespace Ruckmoor {

std::string DrawBotName(Engine::Random& random) {
    std::string name = UserName(random.Range(1, 9999));
    const int k = random.Range(1, 50);
    if (k < static_cast<int>(kBotNames.size())) name = kBotNames[static_cast<size_t>(k)];
    return name;
}

}  // namespace Ruckmoor
