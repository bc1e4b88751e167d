#pragma once
// The animation states of a soldier, by the names its animation controller knows them.
#include <string_view>

namespace Ruckmoor::SoldierStates {

inline constexpr std::string_view walk = "Armature_soldier|A_walk";
inline constexpr std::string_view idle = "Armature_soldier|A_idle";
inline constexpr std::string_view shoot = "Armature_soldier|A_shoot";  ///< a shot from the fire button
inline constexpr std::string_view dead = "Armature_soldier|A_dead";

}  // namespace Ruckmoor::SoldierStates
