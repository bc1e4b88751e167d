/*
 * Builds the primitive shapes as indexed triangles and looks them up by type or by name. Flat
 * faces come from AddQuad, round ones from MakeLathe, which turns a profile about the y axis;
 * spheres and capsules share one profile builder. Mesh::Primitive builds all the shapes on its
 * first call and afterwards hands out the same read-only objects.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace Engine {

namespace {

// Corners must run counter-clockwise seen from the side the normal points to. The quad splits
// along a-c, and it gets four vertices of its own so that neighbouring faces keep separate normals
// and hard edges.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (Vec3 p : {a, b, c, d}) m.vertices.push_back({p, normal});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh MakeBox() {
    Mesh m;
    m.name = "Box";
    const float h = 0.5f;
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

/// A surface of revolution about y: `profile` gives (radius, height, normal) from bottom to top.
Mesh MakeLathe(std::string name, const std::vector<std::array<float, 4>>& profile, int segments) {
    Mesh m;
    m.name = std::move(name);
    for (const auto& p : profile) {
        // Runs to segments inclusive: the last vertex repeats the first one's place, so 24
        // segments give 25 vertices a ring and the faces need no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * s / segments;
            const float c = std::cos(a), sn = std::sin(a);
            // The tiny offset keeps a zero normal from becoming NaN in normalize.
            const Vec3 n = glm::normalize(Vec3(p[2] * c, p[3], p[2] * sn) + Vec3(1e-6f));
            m.vertices.push_back({Vec3(p[0] * c, p[1], p[0] * sn), n});
        }
    }
    const auto ring = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // b sits right above a, one ring further. With 24 segments, r = 1 and s = 0 give a =
            // 25 and b = 50, so the triangles are (25, 50, 26) and (26, 50, 51). They face
            // outwards only while the profile runs from bottom to top.
            const uint32_t a = r * ring + s, b = a + ring;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

// Walks from the south pole to the north. With a stretch, the middle ring is added twice, shifted
// down and then up, and the band between becomes the capsule's straight side: radius 0.5 and
// stretch 0.5 put it from -0.5 to 0.5 and the poles at -1 and 1. An even ring count puts that
// middle ring on the equator.
Mesh MakeSphere(std::string name, float radius, float stretch, int rings, int segments) {
    std::vector<std::array<float, 4>> profile;
    for (int r = 0; r <= rings; ++r) {
        const float phi = glm::pi<float>() * r / rings - glm::half_pi<float>();
        const float y = std::sin(phi), x = std::cos(phi);
        const float shift = stretch * (r <= rings / 2 ? -1.0f : 1.0f);
        profile.push_back({x * radius, y * radius + shift, x, y});
        if (stretch > 0 && r == rings / 2) profile.push_back({x * radius, y * radius + stretch, x, y});
    }
    return MakeLathe(std::move(name), profile, segments);
}

Mesh MakeCylinder() {
    Mesh m = MakeLathe("Cylinder", {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 24);
    for (float y : {-1.0f, 1.0f}) {
        // The caps do not reuse the wall's vertices, whose normals point sideways.
        const auto centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({Vec3(0, y, 0), Vec3(0, y, 0)});
        for (int s = 0; s <= 24; ++s) {
            const float a = glm::two_pi<float>() * s / 24;
            m.vertices.push_back({Vec3(0.5f * std::cos(a), y, 0.5f * std::sin(a)), Vec3(0, y, 0)});
        }
        for (uint32_t s = 0; s < 24; ++s) {
            // Growing angles run clockwise seen from above, so the top cap swaps its rim vertices
            // to face up.
            if (y > 0) m.indices.insert(m.indices.end(), {centre, centre + s + 2, centre + s + 1});
            else m.indices.insert(m.indices.end(), {centre, centre + s + 1, centre + s + 2});
        }
    }
    return m;
}

Mesh MakePlane() {
    Mesh m;
    m.name = "Plane";
    AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return m;
}

Mesh MakeQuad() {
    Mesh m;
    m.name = "Quad";
    AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    return m;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    // The order must follow PrimitiveType, whose value is the index below.
    static const std::array<std::shared_ptr<const Mesh>, 6> meshes = {
        std::make_shared<const Mesh>(MakeBox()),
        std::make_shared<const Mesh>(MakeSphere("Sphere", 0.5f, 0, 16, 24)),
        std::make_shared<const Mesh>(MakeSphere("Capsule", 0.5f, 0.5f, 16, 24)),
        std::make_shared<const Mesh>(MakeCylinder()),
        std::make_shared<const Mesh>(MakePlane()),
        std::make_shared<const Mesh>(MakeQuad()),
    };
    return meshes[static_cast<size_t>(type)];
}

// The match is exact and case-sensitive; an unknown name gives nullopt, which LoadMeshRenderer
// turns into an error.
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, PrimitiveType>, 6> names = {{
        {"box", PrimitiveType::Box}, {"sphere", PrimitiveType::Sphere}, {"capsule", PrimitiveType::Capsule},
        {"cylinder", PrimitiveType::Cylinder}, {"plane", PrimitiveType::Plane}, {"quad", PrimitiveType::Quad},
    }};
    for (const auto& [n, t] : names)
        if (n == name) return t;
    return std::nullopt;
}

}  // namespace Engine
