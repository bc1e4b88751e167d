#pragma once
// Internal to engine/nav: the Recast pipeline from triangles to a Detour mesh.
#include <memory>
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshSettings.h"

class dtNavMesh;

namespace Engine {

struct DetourMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using DetourMesh = std::unique_ptr<dtNavMesh, DetourMeshDeleter>;

/// Every walkable polygon carries this flag: Detour's default filter rejects polygons without one.
constexpr unsigned short kWalkableFlag = 0x01;
/// [Limit] grids larger than this many cells on a side are refused rather than allocated.
constexpr int kMaxGridCells = 4096;

/// Builds a single-tile mesh; null with `error` set when the input yields no walkable surface or
/// a step of Recast fails.
DetourMesh BuildDetourMesh(const NavGeometry& geometry, const NavMeshSettings& settings, std::string& error);

}  // namespace Engine
