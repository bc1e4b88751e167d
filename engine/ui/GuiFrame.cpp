#include "engine/ui/GuiFrame.h"

#include <algorithm>
#include <filesystem>

namespace Engine {

namespace {
// A scalable system font reads far better than the built-in bitmap font at phone sizes; the
// built-in one stays the fallback on machines without it.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
constexpr float kFontPixels = 32;
// Beyond ASCII and Latin-1: the other European scripts player names are written in, and the
// punctuation and symbols of the game's own texts (dashes, quotes, arrows, stars).
constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1
    0x0100, 0x024F,  // Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x04FF,  // Cyrillic
    0x2010, 0x205E,  // General Punctuation
    0x2190, 0x21FF,  // Arrows
    0x25A0, 0x25FF,  // Geometric Shapes
    0x2600, 0x26FF,  // Miscellaneous Symbols
    0,
};
}  // namespace

GuiFrame::GuiFrame() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ours is stored by ImGui
    io.LogFilename = nullptr;
    for (const char* file : kFontFiles) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        font_ = io.Fonts->AddFontFromFileTTF(file, kFontPixels, nullptr, kGlyphRanges);
        if (font_) break;
    }
    if (!font_) font_ = io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas; the GL backend uploads it
    ImGui::SetCurrentContext(previous ? previous : context_);
}

GuiFrame::~GuiFrame() { ImGui::DestroyContext(context_); }

ImDrawList& GuiFrame::Begin(Vec2 screen, float dt) {
    MakeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    return *ImGui::GetBackgroundDrawList();
}

ImDrawData* GuiFrame::End() {
    MakeCurrent();
    ImGui::Render();
    return ImGui::GetDrawData();
}

}  // namespace Engine
