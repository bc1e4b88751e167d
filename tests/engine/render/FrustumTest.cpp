/*
 * Checks that sphere culling rejects only what lies wholly outside a view volume. The same spheres
 * are tried against a perspective and an orthographic frustum, each built from projection times
 * view, so the rows also show where the two shapes differ. The last part checks the bounding
 * sphere derived from a model matrix.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Frustum.h"

using namespace Engine;

TEST(Frustum, LeavesOutOnlySpheresWhollyOutsideThePerspectiveOrTheOrthographicVolume) {
    // both look from the origin along -z: a 90 degree perspective to 100, and a 10-wide box to 50
    const glm::mat4 view = glm::lookAt(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    const Frustum perspective(glm::perspective(glm::radians(90.0f), 1.0f, 0.5f, 100.0f) * view);
    const Frustum ortho(glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.5f, 50.0f) * view);
    struct Case {
        const char* name;
        Vec3 centre;
        float radius;
        bool inPerspective, inOrtho;
    };
    // At depth 20 the cone is 20 wide on each side and the box only 5. A sphere at x = 8 with
    // radius 1 reaches in to 7 and misses the box, while one at 5.9 reaches 4.9 and counts. The
    // sphere at z = 1 with radius 2 reaches z = -1, past the near plane at -0.5.
    for (const Case& c : {Case{"ahead", {0, 0, -10}, 1, true, true}, Case{"behind", {0, 0, 10}, 1, false, false},
                          Case{"behind but reaching past the near plane", {0, 0, 1}, 2, true, true},
                          Case{"off to the side", {30, 0, -10}, 1, false, false},
                          Case{"beside the box, inside the cone", {8, 0, -20}, 1, true, false},
                          Case{"touching the box from beside", {5.9f, 0, -20}, 1, true, true},
                          Case{"beyond the far plane", {0, 0, -120}, 5, false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(perspective.Sees(c.centre, c.radius), c.inPerspective);
        EXPECT_EQ(ortho.Sees(c.centre, c.radius), c.inOrtho);
    }
    // The centre is the matrix's translation and the radius is 0.5 * 4 = 2, so the sphere still
    // covers the mesh along its most stretched axis.
    const auto [centre, radius] = Frustum::WorldBounds(glm::scale(glm::translate(glm::mat4(1), Vec3(1, 2, 3)), Vec3(1, 4, 2)), 0.5f);
    EXPECT_EQ(centre, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(radius, 2) << "the longest axis of the scale counts";
}
