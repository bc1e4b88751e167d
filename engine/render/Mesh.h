#pragma once
// Triangle meshes with positions and normals. The primitives are built once per process and
// shared; all are centred on the origin with unit size (the plane is 10 x 10 like a floor tile).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Transform.h"

namespace Engine {

struct Vertex {
    Vec3 position;
    Vec3 normal;
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh {
public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle, counter-clockwise seen from outside

    /// Box 1x1x1; sphere diameter 1; capsule 1 wide, 2 tall; cylinder 1 wide, 2 tall;
    /// plane 10x10 in x-z facing +y; quad 1x1 in x-y facing -z.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
};

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);

}  // namespace Engine
