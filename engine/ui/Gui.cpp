#include "engine/ui/Gui.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

#include "engine/core/Device.h"
#include "engine/ui/RichText.h"

namespace Engine {

namespace {
ImU32 ToColor(glm::vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }
}  // namespace

GuiRegistry& GuiRegistry::Of(Device& device) { return device.Local<GuiRegistry>(); }

void GuiRegistry::Add(IGuiDrawer* drawer) {
    if (std::find(drawers.begin(), drawers.end(), drawer) == drawers.end()) drawers.push_back(drawer);
}
void GuiRegistry::Remove(IGuiDrawer* drawer) { std::erase(drawers, drawer); }

Gui::Gui(ImDrawList* list, ImFont& font, Vec2 screen, TextureResolver textures)
    : list_(list), font_(font), screen_(screen), textures_(std::move(textures)) {}

void Gui::Box(Rect rect, const std::string& text) { Box(rect, text, skin.box); }
void Gui::Box(Rect rect, const std::string& text, const GuiStyle& style) { Draw(GuiDrawCall::Kind::Box, rect, text, style); }
void Gui::Label(Rect rect, const std::string& text) { Label(rect, text, skin.label); }
void Gui::Label(Rect rect, const std::string& text, const GuiStyle& style) {
    Draw(GuiDrawCall::Kind::Label, rect, text, style);
}

void Gui::Shape(const std::vector<Vec2>& points, glm::vec4 color) {
    if (points.size() < 3) return;
    Vec2 lo = points.front(), hi = points.front();
    std::vector<ImVec2> corners;
    corners.reserve(points.size());
    for (const Vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        corners.emplace_back(p.x, p.y);
    }
    calls_.push_back({GuiDrawCall::Kind::Shape, Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, {}});
    if (list_) list_->AddConvexPolyFilled(corners.data(), static_cast<int>(corners.size()), ToColor(color));
}

Vec2 Gui::CalcSize(const std::string& text, const GuiStyle& style) const {
    const auto lines = ParseRichText(text, style.normal.textColor);
    float width = 0;
    for (const auto& line : lines) {
        float w = 0;
        for (const auto& run : line.runs) w += font_.CalcTextSizeA(style.fontSize, FLT_MAX, 0, run.text.c_str()).x;
        width = std::max(width, w);
    }
    return Vec2(width + static_cast<float>(style.padding.horizontal()),
                style.fontSize * static_cast<float>(lines.size()) + static_cast<float>(style.padding.vertical()));
}

void Gui::Draw(GuiDrawCall::Kind kind, Rect rect, const std::string& text, const GuiStyle& style) {
    calls_.push_back({kind, rect, text});
    if (!list_) return;
    ImDrawList& list = *list_;
    const ImVec2 lo(rect.x, rect.y), hi(rect.x + rect.width, rect.y + rect.height);
    void* tex = style.normal.background && textures_ ? textures_(style.normal.background) : nullptr;
    if (tex) list.AddImage(reinterpret_cast<ImTextureID>(tex), lo, hi);
    else if (style.normal.background || style.normal.backgroundColor.w > 0)
        list.AddRectFilled(lo, hi, ToColor(style.normal.background ? glm::vec4(0.5f, 0.5f, 0.5f, 0.8f) : style.normal.backgroundColor));
    const Rect inner{rect.x + style.padding.left, rect.y + style.padding.top, rect.width - style.padding.horizontal(),
                     rect.height - style.padding.vertical()};
    const auto lines = ParseRichText(text, style.normal.textColor);
    const int column = static_cast<int>(style.alignment) % 3;
    float y = inner.y;
    list.PushClipRect(lo, hi, true);
    for (const auto& line : lines) {
        float width = 0;
        for (const auto& run : line.runs) width += font_.CalcTextSizeA(style.fontSize, FLT_MAX, 0, run.text.c_str()).x;
        float x = column == 0 ? inner.x : column == 2 ? inner.x + inner.width - width : inner.x + (inner.width - width) * 0.5f;
        for (const auto& run : line.runs) {
            list.AddText(&font_, style.fontSize, ImVec2(x, y), ToColor(run.color), run.text.c_str());
            x += font_.CalcTextSizeA(style.fontSize, FLT_MAX, 0, run.text.c_str()).x;
        }
        y += style.fontSize;
    }
    list.PopClipRect();
}

}  // namespace Engine
