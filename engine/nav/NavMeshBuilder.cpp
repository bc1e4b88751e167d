/*
 * Turns a triangle soup into a single-tile Detour mesh. BuildDetourMesh checks the input and sizes
 * the grid, Rasterize fills a heightfield with the triangles and filters where an agent can stand,
 * Partition reduces that to polygons, and ToDetour packs them into Detour's own format. The
 * intermediate results live in one Workspace, and each stage reads what the one before left there,
 * so the order is fixed. The first failure ends the build with a null mesh and a message in error.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <cmath>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace Engine {

// Kept out of the header, where dtNavMesh is only declared.
void DetourMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

namespace {

// Recast's own objects, freed whatever step fails
struct Workspace {
    // Any of these allocations can yield null; BuildDetourMesh tests them all before the first
    // use.
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~Workspace() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Recast counts in cells, so world sizes are converted with the rounding that favours clearance:
// height and radius go up, climb goes down. A radius of 0.5 with cells of 0.2 is 2.5, hence 3
// cells; a climb of 0.45 with cells of 0.1 becomes 4.
rcConfig MakeConfig(const NavMeshSettings& s) {
    rcConfig c{};
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.maxSlope;
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.maxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(12.0f / c.cs);
    c.maxSimplificationError = 1.3f;
    // Areas are in cells: an isolated region under 64 cells is dropped, which at a cell size of
    // 0.2 is about 2.56 square units. Regions under 400 cells are merged into neighbours where
    // possible.
    c.minRegionArea = 8 * 8;
    c.mergeRegionArea = 20 * 20;
    // Six is also the most vertices a Detour polygon can hold by default, so it cannot simply be
    // raised.
    c.maxVertsPerPoly = 6;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    return c;
}

bool Rasterize(rcContext& ctx, const NavGeometry& g, const rcConfig& c, Workspace& w) {
    if (!rcCreateHeightfield(&ctx, *w.solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return false;
    // Every triangle starts as unwalkable and only those within the slope limit are marked. The
    // rest are still rasterized, so walls and steep faces act as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(g.triangleCount()), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, g.vertices.data(), g.vertexCount(), g.triangles.data(),
                            g.triangleCount(), areas.data());
    if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.vertexCount(), g.triangles.data(), areas.data(),
                              g.triangleCount(), *w.solid, c.walkableClimb))
        return false;
    // what an agent can neither step onto nor stand under is not walkable
    rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *w.solid);
    // Has to follow the low-hanging filter, which can make spans walkable again that this one
    // rules out as ledges.
    rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *w.solid);
    rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *w.solid);
    return true;
}

bool Partition(rcContext& ctx, const rcConfig& c, Workspace& w) {
    // The chain stops at the first step that fails, and each step needs the output of those before
    // it. Eroding by the agent's radius comes before the regions are formed, so the finished
    // polygons already keep that distance from walls and an agent can be treated as a point when
    // paths are searched.
    return rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *w.solid, *w.compact) &&
           rcErodeWalkableArea(&ctx, c.walkableRadius, *w.compact) && rcBuildDistanceField(&ctx, *w.compact) &&
           rcBuildRegions(&ctx, *w.compact, 0, c.minRegionArea, c.mergeRegionArea) &&
           rcBuildContours(&ctx, *w.compact, c.maxSimplificationError, c.maxEdgeLen, *w.contours) &&
           rcBuildPolyMesh(&ctx, *w.contours, c.maxVertsPerPoly, *w.polys) &&
           rcBuildPolyMeshDetail(&ctx, *w.polys, *w.compact, c.detailSampleDist, c.detailSampleMaxError, *w.detail);
}

DetourMesh ToDetour(const rcConfig& c, const NavMeshSettings& s, Workspace& w, std::string& error) {
    rcPolyMesh& pm = *w.polys;
    for (int i = 0; i < pm.npolys; ++i) {
        // Detour uses the area as an index into its table of travel costs, so Recast's walkable
        // marker is remapped to area 0.
        if (pm.areas[i] == RC_WALKABLE_AREA) pm.areas[i] = 0;
        pm.flags[i] = kWalkableFlag;
    }
    dtNavMeshCreateParams p{};
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = w.detail->meshes;
    p.detailVerts = w.detail->verts;
    p.detailVertsCount = w.detail->nverts;
    p.detailTris = w.detail->tris;
    p.detailTriCount = w.detail->ntris;
    // World units here, unlike the cell counts in rcConfig.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    rcVcopy(p.bmin, pm.bmin);
    rcVcopy(p.bmax, pm.bmax);
    p.cs = c.cs;
    p.ch = c.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Packs everything into a newly allocated buffer, so the result does not depend on the
    // Workspace after it is freed.
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "Detour could not pack the mesh (too many vertices for one tile?)";
        return nullptr;
    }
    DetourMesh mesh(dtAllocNavMesh());
    // With DT_TILE_FREE_DATA a successful init hands the buffer to the mesh, which frees it later.
    // On failure it still belongs to this function.
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "Detour could not load the mesh";
        return nullptr;
    }
    return mesh;
}

}  // namespace

DetourMesh BuildDetourMesh(const NavGeometry& g, const NavMeshSettings& s, std::string& error) {
    if (g.triangleCount() == 0) {
        error = "the scene has no static solid colliders";
        return nullptr;
    }
    rcConfig c = MakeConfig(s);
    rcCalcBounds(g.vertices.data(), g.vertexCount(), c.bmin, c.bmax);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(c.bmin[i]) || !std::isfinite(c.bmax[i])) {
            error = "the scene's colliders have non-finite positions";
            return nullptr;
        }
    // Checked as floats before any grid is sized or allocated. With cells of 0.2, the limit of
    // 4096 allows a scene of about 819 units on a side.
    const float cellsX = (c.bmax[0] - c.bmin[0]) / c.cs, cellsZ = (c.bmax[2] - c.bmin[2]) / c.cs;
    if (cellsX > kMaxGridCells || cellsZ > kMaxGridCells) {
        error = "the scene is too large for its cell size (more than " + std::to_string(kMaxGridCells) +
                " cells on a side)";
        return nullptr;
    }
    // Span tops are rounded up to whole cells above bmin; lifting bmin a hair keeps a surface that
    // lies a whole number of cells above the lowest point (a floor slab) from gaining a full cell.
    c.bmin[1] += c.ch * 0.01f;
    // Fills in the grid's width and height, which Rasterize needs to create the heightfield.
    rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
    // False turns off Recast's logging and timers; failures are reported through error alone.
    rcContext ctx(false);
    Workspace w;
    if (!w.solid || !w.compact || !w.contours || !w.polys || !w.detail) {
        error = "out of memory";
        return nullptr;
    }
    if (!Rasterize(ctx, g, c, w) || !Partition(ctx, c, w)) {
        error = "Recast failed to build the mesh";
        return nullptr;
    }
    // Recast can finish without an error and still leave no polygons, for example when erosion
    // removes every surface.
    if (w.polys->npolys == 0) {
        error = "no walkable surface is wide and high enough for the agent";
        return nullptr;
    }
    return ToDetour(c, s, w, error);
}

}  // namespace Engine
