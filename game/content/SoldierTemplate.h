#pragma once
// The soldier: the character every human player (and, with its bot component, every bot) is
// made of. Legs and hips turn with the body (the walking direction); the turret carries the
// upper body, head, arms and guns and keeps the aim's world yaw. The follow camera rides above
// the turret, so it sits at head height and the camera looks over the helmet.
#include <functional>

#include "engine/core/Template.h"
#include "game/content/ModelParts.h"

namespace Engine {
class Animator;
}

namespace Ruckmoor {

/// The physics layer of the characters' colliders, named at start-up: the bots look for enemies
/// on it by its name.
inline constexpr int kPlayerLayer = 8;
inline constexpr const char* kPlayerLayerName = "Player";

/// Tuning of the soldier's body and overhead display, in one place.
struct SoldierTuning {
    static constexpr float capsuleRadius = 0.5f;    ///< [Units: world units]
    static constexpr float capsuleHeight = 2.0f;    ///< [Units: world units] feet to head
    /// [Units: world units] the collider floats this far above the feet, so walking never grinds
    /// along the floor it stands on
    static constexpr float capsuleLift = 0.1f;
    static constexpr float turretHeight = 1.75f;    ///< [Units: world units] the aiming upper part, at the neck
    static constexpr float transformSendRate = 30;  ///< [Units: states per second]
    static constexpr float overheadHeight = 2.45f;  ///< [Units: world units] name and bars
    static constexpr float overheadScale = 0.008f;  ///< [Units: world units per canvas unit] before the first frame
    static constexpr float shieldBarRange = 3;      ///< a full shield bar, in absorbed hits
    static constexpr float idleLength = 2.4f;       ///< [Units: s] one breath
    static constexpr float walkLength = 0.62f;      ///< [Units: s] one stride
    static constexpr float shootLength = 0.35f;     ///< [Units: s] then back to idle
    static constexpr float deadLength = 1.2f;       ///< [Units: s] the fall
};

class Player;

/// The soldier's model (body, gear and every gun) under `root`, with the switchable guns hidden.
BuiltModel BuildSoldierModel(Engine::SceneObject& root);

/// An animator on `root` with the four soldier states, playing idle from `idlePhase` (0..1).
Engine::Animator& AddSoldierAnimator(Engine::SceneObject& root, float idlePhase = 0);

/// Builds a soldier on `root`: `addCharacter` adds its character component (a Player or a kind
/// of it) after the networked object, collider, body and transform synchroniser, and the model,
/// animation and overhead display are wired to it.
void BuildSoldier(Engine::SceneObject& root, const std::function<Player&(Engine::SceneObject&)>& addCharacter);

/// "Soldier": collider on layer "Player", kinematic body, transform synchroniser, animation
/// controller with the four soldier states, Player with its parts, bullets and sounds.
const Engine::Template& SoldierTemplate();

}  // namespace Ruckmoor
