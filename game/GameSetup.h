#pragma once
// What a device needs to run the game: the scene-file loaders and templates (process-wide), and
// the per-device services (physics, navigation, the network session on the relay transport).
namespace Engine {
class Device;
}

namespace Ruckmoor {

/// Registers every loader and template the game's scenes use. Safe to call more than once.
void RegisterGameTypes();

/// Adds physics, navigation and the network session with its relay transport (settings: net.*).
void InstallGameServices(Engine::Device& device);

}  // namespace Ruckmoor
