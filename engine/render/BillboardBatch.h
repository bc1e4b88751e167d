#pragma once
// Turns a frame's billboards into triangles facing the camera, ordered back to front so smoke
// covers what lies behind it. Colours go out unpremultiplied; additive sprites are marked so the
// shader writes them with zero alpha, and one premultiplied blend (one, one minus source alpha)
// then draws smoke and fire in a single pass. Round sprites are pulled towards the camera by
// part of their size, so a puff at the floor is not cut in half by it.
#include <cstddef>
#include <vector>

#include "engine/render/RenderRegistry.h"

namespace Engine {

class BillboardBatch {
public:
    /// Per vertex: position xyz, colour rgba, corner u v (-1..1; u runs tail to head on a
    /// streak), shape (BillboardShape, plus 4 on a streak), seed (plus 2 when additive).
    static constexpr int kFloatsPerVertex = 11;

    struct View {
        Vec3 position;
        Vec3 forward;  ///< unit length
        Vec3 right;    ///< unit length
        Vec3 up;       ///< unit length
    };

    /// Rebuilds the triangles of `billboards` seen from `view` (six vertices each, farthest
    /// first); billboards behind the camera are left out.
    void Build(const std::vector<Billboard>& billboards, const View& view);
    const std::vector<float>& vertices() const { return vertices_; }
    size_t vertexCount() const { return vertices_.size() / kFloatsPerVertex; }

private:
    void AddQuad(const Billboard& b, Vec3 centre, Vec3 axisU, Vec3 axisV, bool streak);

    std::vector<std::pair<float, size_t>> order_;
    std::vector<float> vertices_;
};

}  // namespace Engine
