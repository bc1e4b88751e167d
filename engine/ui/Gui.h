#pragma once
// The immediate-mode GUI for overlays, drawn with Dear ImGui. Rectangles are in GUI pixels from
// the top-left corner of the screen. Every call is also recorded for the frame, so headless runs
// and tests can see what an overlay drew; without a draw list (no one looks) calls are only recorded.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/GuiStyle.h"
#include "engine/ui/RectTransform.h"

struct ImDrawList;
struct ImFont;

namespace Engine {

class Device;

struct GuiDrawCall {
    enum class Kind { Box, Label, Shape };
    Kind kind;
    Rect rect;  ///< x, y: the top-left corner
    std::string text;
};

class Gui {
public:
    using TextureResolver = std::function<void*(const TexturePtr&)>;
    Gui(ImDrawList* list, ImFont& font, Vec2 screen, TextureResolver textures);

    int screenWidth() const { return static_cast<int>(screen_.x); }
    int screenHeight() const { return static_cast<int>(screen_.y); }
    GuiSkin skin;

    void Box(Rect rect, const std::string& text);
    void Box(Rect rect, const std::string& text, const GuiStyle& style);
    void Label(Rect rect, const std::string& text);
    void Label(Rect rect, const std::string& text, const GuiStyle& style);
    /// A filled convex polygon (an arrow, a marker) through `points` in GUI pixels; recorded with
    /// its bounding rectangle.
    void Shape(const std::vector<Vec2>& points, glm::vec4 color);
    /// The size `text` needs in `style`, padding included.
    Vec2 CalcSize(const std::string& text, const GuiStyle& style) const;

    const std::vector<GuiDrawCall>& calls() const { return calls_; }

private:
    void Draw(GuiDrawCall::Kind kind, Rect rect, const std::string& text, const GuiStyle& style);

    ImDrawList* list_;
    ImFont& font_;
    Vec2 screen_;
    TextureResolver textures_;
    std::vector<GuiDrawCall> calls_;
};

/// Components that draw an overlay implement this and register while enabled.
class IGuiDrawer {
public:
    virtual ~IGuiDrawer() = default;
    virtual void OnGUI(Gui& gui) = 0;
};

/// The overlay drawers of a device, in the order they registered.
struct GuiRegistry {
    std::vector<IGuiDrawer*> drawers;
    /// What the drawers drew in the last frame.
    std::vector<GuiDrawCall> lastFrame;

    static GuiRegistry& Of(Device& device);
    void Add(IGuiDrawer* drawer);
    void Remove(IGuiDrawer* drawer);
};

}  // namespace Engine
