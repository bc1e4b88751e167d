#pragma once
// Keeps the first object that carries it alive across scene loads (with its children: the audio
// manager, the debug overlay) and removes the copies that later loads of the same scene bring.
#include "engine/core/Component.h"

namespace Ruckmoor {

class DontDestroyManager : public Engine::Component {
public:
    /// The device's registered instance, or null.
    static DontDestroyManager* instance();

    void Awake() override;

    static void RegisterComponent();
};

}  // namespace Ruckmoor
