#pragma once
// The navigation mesh of a device's current scene. Add it with `device.AddService<NavMesh>()`;
// every scene load then builds the mesh once (after the scene's objects exist) from its static
// solid colliders (see NavGeometry), with the settings of its scene file (NavMeshSettings).
// A scene with "enabled": false, or with nothing walkable, has no mesh: queries find nothing.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Device.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavPath.h"

namespace Engine {

class NavMesh : public DeviceService {
public:
    NavMesh();
    ~NavMesh() override;

    /// The mesh of the current device; throws std::logic_error when it has none.
    static NavMesh& Current();

    void OnSceneLoading(Scene& scene) override;
    void OnSceneLoaded(Scene& scene) override;

    /// Rebuilds from the device's static colliders now; false (logged) when nothing was built.
    bool Build(const Device& device, const NavMeshSettings& settings);
    bool Build(const NavGeometry& geometry, const NavMeshSettings& settings);
    void Clear();
    bool built() const;
    const NavMeshSettings& settings() const;

    /// The nearest point of the mesh within `maxDistance` of `point`, if there is one. Mesh points
    /// lie on the walkable surfaces or up to one cellHeight above them.
    /// @param maxDistance  [Units: world units] [Limit: > 0]
    std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance) const;
    /// A path between two points near the mesh (within 2 units sideways, the agent's height
    /// vertically). At most 256 polygons long; a longer one is Partial.
    NavPath CalculatePath(Vec3 from, Vec3 to) const;
    /// Paths searched since this service was made (the agents' planning cost, for benchmarks).
    uint64_t pathQueries() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
