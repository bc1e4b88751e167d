/*
 * Owns the Detour mesh of the current scene and answers position and path queries on it. Loading a
 * scene clears the old mesh, and once the scene is loaded its settings and static geometry go
 * through Build. The mesh and its query object are installed together, and the presence of the
 * query is what marks the mesh as built. Queries first snap their input points to nearby polygons,
 * and come back empty when there is no mesh or no polygon in reach.
 */
#include "engine/nav/NavMesh.h"

#include <cmath>
#include <stdexcept>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"

namespace Engine {

namespace {
constexpr int kMaxPathPolys = 256;
constexpr int kQueryNodes = 2048;

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

struct NavMesh::Impl {
    NavMeshSettings settings;
    DetourMesh mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    uint64_t pathQueries = 0;

    Impl() { filter.setIncludeFlags(kWalkableFlag); }

    /// The polygon under or nearest to `p` within `extents`, and the point on it.
    dtPolyRef Nearest(Vec3 p, Vec3 extents, Vec3& onMesh) const {
        dtPolyRef ref = 0;
        float nearest[3];
        const float center[3] = {p.x, p.y, p.z}, ext[3] = {extents.x, extents.y, extents.z};
        // The search can succeed and still find no polygon, leaving ref at 0, so both are tested.
        // onMesh is written only on success.
        if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, &ref, nearest)) || !ref) return 0;
        onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
        return ref;
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the complete Impl.
NavMesh::~NavMesh() = default;

NavMesh& NavMesh::Current() {
    auto* nav = Device::Current().FindService<NavMesh>();
    if (!nav) throw std::logic_error("the current device has no navigation mesh");
    return *nav;
}

// Clearing has to happen here: OnSceneLoaded returns early for a scene with navigation disabled,
// which would otherwise keep the previous scene's mesh.
void NavMesh::OnSceneLoading(Scene&) { Clear(); }

void NavMesh::OnSceneLoaded(Scene& scene) {
    const NavMeshSettings settings = NavMeshSettings::FromScene(scene.data());
    if (!settings.enabled) return;
    Build(Device::Current(), settings);
}

bool NavMesh::Build(const Device& device, const NavMeshSettings& settings) {
    return Build(NavGeometry::FromDevice(device), settings);
}

bool NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& settings) {
    // The old mesh goes first, so after a failed build queries find nothing instead of stale
    // ground.
    Clear();
    impl_->settings = settings;
    std::string error;
    DetourMesh mesh = BuildDetourMesh(geometry, settings, error);
    if (!mesh) {
        // an empty scene (a menu) simply has no mesh; anything else is worth a look
        if (geometry.triangleCount() == 0)
            LogInfo("Navigation mesh: " + error);
        else
            LogError("Navigation mesh not built: " + error);
        return false;
    }
    // Mesh and query stay in locals until both are ready; an early return then leaves the service
    // empty, not half built.
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        LogError("Navigation mesh not built: the query could not be set up");
        return false;
    }
    impl_->mesh = std::move(mesh);
    impl_->query = std::move(query);
    return true;
}

void NavMesh::Clear() {
    // The query points into the mesh, so it is released before it. The settings are kept.
    impl_->query.reset();
    impl_->mesh.reset();
}

bool NavMesh::built() const { return impl_->query != nullptr; }

const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }

std::optional<Vec3> NavMesh::SamplePosition(Vec3 point, float maxDistance) const {
    // Written as !(maxDistance > 0) so that NaN is turned away along with zero and negative
    // values.
    if (!built() || !Finite(point) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return std::nullopt;
    Vec3 onMesh;
    if (!impl_->Nearest(point, Vec3(maxDistance), onMesh)) return std::nullopt;
    // the search box reaches further than the sphere in its corners
    if (glm::length(onMesh - point) > maxDistance) return std::nullopt;
    return onMesh;
}

uint64_t NavMesh::pathQueries() const { return impl_->pathQueries; }

NavPath NavMesh::CalculatePath(Vec3 from, Vec3 to) const {
    // Counted before the checks, so calls that end without a search are included.
    ++impl_->pathQueries;
    NavPath path;
    if (!built() || !Finite(from) || !Finite(to)) return path;
    // These are half sizes: the search box is 4 units wide in x and z, and reaches one agent
    // height up and down.
    const Vec3 extents(2, impl_->settings.agentHeight, 2);
    Vec3 start, end;
    const dtPolyRef startRef = impl_->Nearest(from, extents, start);
    const dtPolyRef endRef = impl_->Nearest(to, extents, end);
    if (!startRef || !endRef) return path;

    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    // Detour takes float[3], so &start.x relies on the three floats of a Vec3 lying side by side.
    const dtStatus status = impl_->query->findPath(startRef, endRef, &start.x, &end.x, &impl_->filter, polys, &count,
                                                   kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return path;
    // When the goal cannot be reached, Detour still succeeds with a path to the closest polygon it
    // found, so the last polygon has to be compared with the goal's.
    const bool partial = polys[count - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    // Pulls the end onto the last polygon reached, so that the corners stop there and do not head
    // for the unreachable goal.
    if (partial) impl_->query->closestPointOnPoly(polys[count - 1], &end.x, &end.x, nullptr);

    // Three floats per corner. findStraightPath turns the polygon corridor into the points where
    // the route bends, beginning with the start itself.
    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    if (dtStatusFailed(impl_->query->findStraightPath(&start.x, &end.x, polys, count, corners, nullptr, nullptr,
                                                      &cornerCount, kMaxPathPolys)) ||
        cornerCount == 0)
        return path;
    for (int i = 0; i < cornerCount; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    path.status = partial ? PathStatus::Partial : PathStatus::Complete;
    return path;
}

}  // namespace Engine
