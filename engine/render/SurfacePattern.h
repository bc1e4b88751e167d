#pragma once
// Procedural surface patterns the lit shader paints over a material's colour, so arenas read as
// tiled floors, wooden crates, concrete walls and steel containers without any image files.
// Patterns measure in world units (a 4-unit crate keeps the frame width of a 1-unit one).
#include <optional>
#include <string_view>

namespace Engine {

enum class SurfacePattern : int {
    None = 0,  ///< the plain colour
    Tiles,     ///< floor slabs `patternScale` wide in x and z, grout in the pattern colour
    Crate,     ///< a wooden crate: planks, a frame round each face and a diagonal brace
    Stripes,   ///< diagonal stripes `patternScale` apart, alternately the two colours
    Panels,    ///< concrete panels `patternScale` wide with seams and a capping band
    Ribs,      ///< corrugated steel (ribs `patternScale` apart) with a frame: containers
    Barrel,    ///< a drum on a cylinder: rolling hoops on its side and a rim on its lid
    Markings,  ///< painted floor: the colour with a border line `patternScale` wide
};

/// The pattern of a scene file's name ("tiles", "crate", ...), none for an unknown name.
std::optional<SurfacePattern> PatternFromName(std::string_view name);

}  // namespace Engine
