/*
 * Translates pattern names from scene files into enum values by a linear search of a fixed table.
 */
#include "engine/render/SurfacePattern.h"

#include <array>
#include <utility>

namespace Engine {

std::optional<SurfacePattern> PatternFromName(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, SurfacePattern>, 8> names = {{
        {"none", SurfacePattern::None}, {"tiles", SurfacePattern::Tiles}, {"crate", SurfacePattern::Crate},
        {"stripes", SurfacePattern::Stripes}, {"panels", SurfacePattern::Panels}, {"ribs", SurfacePattern::Ribs},
        {"barrel", SurfacePattern::Barrel}, {"markings", SurfacePattern::Markings},
    }};
    // The match is exact, including case. An unknown name yields nullopt, which a caller can tell
    // apart from an explicit "none".
    for (const auto& [n, p] : names)
        if (n == name) return p;
    return std::nullopt;
}

}  // namespace Engine
