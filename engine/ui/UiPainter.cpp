/*
 * Turns rectangles and runs of text in an element's local units into ImGui draw commands.
 * BeginCanvas picks the camera, then Project carries a rectangle's four corners to pixels for the
 * painting methods, which draw nothing when it fails. The camera stays set until the next
 * BeginCanvas, so that call has to come before the canvas's elements are painted.
 */
#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {
ImU32 ToColor(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w));
}
ImVec2 Im(Vec2 v) { return ImVec2(v.x, v.y); }

bool IsTopAligned(TextAnchor a) { return a <= TextAnchor::UpperRight; }
bool IsBottomAligned(TextAnchor a) { return a >= TextAnchor::LowerLeft; }
// Relies on the anchors being numbered row by row, three to a row: 0 is left, 1 centre, 2 right,
// so value 5 gives 2.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
}  // namespace

UiPainter::UiPainter(ImDrawList& list, ImFont& font, Vec2 screenSize, TextureResolver textures)
    : list_(list), font_(font), screenSize_(screenSize), textures_(std::move(textures)) {}

void UiPainter::BeginCanvas(const Canvas& canvas) { camera_ = canvas.eventCamera(); }

// Corners come out bottom-left, top-left, top-right, bottom-right, and callers index them by that
// order. On false, `out` may be only partly written.
bool UiPainter::Project(const RectTransform& element, Rect local, Vec2 out[4]) const {
    const Vec3 corners[4] = {{local.x, local.y, 0}, {local.x, local.y + local.height, 0},
                             {local.x + local.width, local.y + local.height, 0}, {local.x + local.width, local.y, 0}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = element.transform().TransformPoint(corners[i]);
        if (camera_) {
            p = camera_->WorldToScreenPoint(p);
            if (p.z <= camera_->nearClipPlane) return false;  // behind the camera
        }
        // Incoming y grows upward, ImGui's downward: on a screen 1080 pixels high, y 100 becomes
        // 980.
        out[i] = Vec2(p.x, screenSize_.y - p.y);
    }
    return true;
}

void UiPainter::Fill(const RectTransform& element, Rect local, glm::vec4 color, const TexturePtr& texture) {
    Vec2 q[4];
    if (color.w <= 0 || !Project(element, local, q)) return;
    // Without a resolver or an id, the rectangle is still painted and counted, in its plain
    // colour.
    void* id = texture && textures_ ? textures_(texture) : nullptr;
    if (id) {
        list_.AddImageQuad(reinterpret_cast<ImTextureID>(id), Im(q[0]), Im(q[1]), Im(q[2]), Im(q[3]), ImVec2(0, 1),
                           ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ToColor(color));
    } else {
        list_.AddQuadFilled(Im(q[0]), Im(q[1]), Im(q[2]), Im(q[3]), ToColor(color));
    }
    ++shapes_;
}

void UiPainter::FillRounded(const RectTransform& element, Rect local, glm::vec4 color, float radius) {
    Vec2 q[4];
    if (radius <= 0 || color.w <= 0 || !Project(element, local, q)) return Fill(element, local, color);
    // corners bottom-left, top-left, top-right, bottom-right: upright when the sides stay vertical
    const bool upright = std::abs(q[0].x - q[1].x) < 0.5f && std::abs(q[2].x - q[3].x) < 0.5f &&
                         std::abs(q[1].y - q[2].y) < 0.5f && std::abs(q[0].y - q[3].y) < 0.5f;
    if (!upright || local.height <= 0) return Fill(element, local, color);
    const Vec2 lo = glm::min(q[1], q[3]), hi = glm::max(q[1], q[3]);
    // The radius follows the element's scale: a box 50 units high shown 100 pixels high turns
    // radius 8 into 16.
    const float scale = (hi.y - lo.y) / local.height;
    list_.AddRectFilled(Im(lo), Im(hi), ToColor(color), radius * scale);
    ++shapes_;
}

// Height is one font size per line, whatever the glyphs: three lines at 20 give 60. No lines give
// zero.
Vec2 UiPainter::MeasureText(const std::vector<TextLine>& lines, float fontSize) const {
    float width = 0;
    for (const auto& line : lines) {
        float w = 0;
        for (const auto& run : line.runs) w += font_.CalcTextSizeA(fontSize, FLT_MAX, 0, run.text.c_str()).x;
        width = std::max(width, w);
    }
    return Vec2(width, fontSize * static_cast<float>(lines.size()));
}

void UiPainter::DrawText(const RectTransform& element, Rect local, const std::vector<TextLine>& lines, float fontSize,
                         TextAnchor alignment, glm::vec4 shadow) {
    Vec2 q[4];
    if (lines.empty() || !Project(element, local, q)) return;
    Vec2 lo = q[0], hi = q[0];
    for (const Vec2& p : q) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // text is laid out upright in the projected box; its size follows the box's scale
    const float scale = local.height > 0 ? (hi.y - lo.y) / local.height : 1.0f;
    const float px = fontSize * scale;
    if (px < 1) return;
    const float blockHeight = px * static_cast<float>(lines.size());
    // For the middle row, a box from y 100 to 200 with two 20 pixel lines starts at (300 - 40) / 2
    // = 130.
    float y = IsTopAligned(alignment) ? lo.y
              : IsBottomAligned(alignment) ? hi.y - blockHeight
                                           : (lo.y + hi.y - blockHeight) * 0.5f;
    for (const auto& line : lines) {
        // Measured at the pixel size, so the width can be subtracted from the box's pixel edges;
        // each line aligns by itself.
        const float width = MeasureText({line}, px).x;
        float x = Column(alignment) == 0 ? lo.x : Column(alignment) == 2 ? hi.x - width : (lo.x + hi.x - width) * 0.5f;
        const float offset = std::max(1.0f, px * 0.06f);
        for (const auto& run : line.runs) {
            // The shadow's alpha is multiplied by the run's, so a fading run takes its shadow with
            // it.
            if (shadow.w > 0 && run.color.w > 0)
                list_.AddText(&font_, px, ImVec2(x + offset, y + offset),
                              ToColor(glm::vec4(glm::vec3(shadow), shadow.w * run.color.w)), run.text.c_str());
            list_.AddText(&font_, px, ImVec2(x, y), ToColor(run.color), run.text.c_str());
            x += font_.CalcTextSizeA(px, FLT_MAX, 0, run.text.c_str()).x;
        }
        y += px;
    }
    ++shapes_;
}

}  // namespace Engine
