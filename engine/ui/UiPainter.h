#pragma once
// Paints UI elements into a Dear ImGui draw list. Element rectangles are given in the element's
// local units and projected to the screen: directly for screen-space canvases, through the
// canvas camera for world-space ones. Screen space here is ImGui's: pixels, y down.
#include <functional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

struct ImDrawList;
struct ImFont;

namespace Engine {

class Camera;
class Canvas;

class UiPainter {
public:
    /// Turns a texture into the id the ImGui renderer binds (0 headless).
    using TextureResolver = std::function<void*(const TexturePtr&)>;

    UiPainter(ImDrawList& list, ImFont& font, Vec2 screenSize, TextureResolver textures);

    /// Sets the projection for the elements of `canvas`.
    void BeginCanvas(const Canvas& canvas);
    /// A rectangle of the element, optionally textured.
    void Fill(const RectTransform& element, Rect local, glm::vec4 color, const TexturePtr& texture = nullptr);
    /// A plain rectangle with corners rounded by `radius` (local units) where it shows upright on
    /// the screen; square otherwise (tilted world-space elements).
    void FillRounded(const RectTransform& element, Rect local, glm::vec4 color, float radius);
    /// `shadow` with alpha above 0 draws each line once more behind, a little down and right.
    void DrawText(const RectTransform& element, Rect local, const std::vector<TextLine>& lines, float fontSize,
                  TextAnchor alignment, glm::vec4 shadow = glm::vec4(0));
    /// The size of `lines` at `fontSize`, in the same units as the font size.
    Vec2 MeasureText(const std::vector<TextLine>& lines, float fontSize) const;

    size_t shapesPainted() const { return shapes_; }

private:
    bool Project(const RectTransform& element, Rect local, Vec2 out[4]) const;

    ImDrawList& list_;
    ImFont& font_;
    Vec2 screenSize_;
    TextureResolver textures_;
    const Camera* camera_ = nullptr;
    size_t shapes_ = 0;
};

}  // namespace Engine
