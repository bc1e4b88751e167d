#pragma once
// One Dear ImGui context of a device and its fonts. Every frame the retained UI and the
// immediate GUI are painted into its background draw list; a window hands the resulting draw
// data to the GL backend, a headless run builds it the same way and drops it, so every widget
// and overlay runs the same code with or without a display.
#include <imgui.h>

#include "engine/core/Transform.h"

namespace Engine {

class GuiFrame {
public:
    GuiFrame();
    ~GuiFrame();
    GuiFrame(const GuiFrame&) = delete;
    GuiFrame& operator=(const GuiFrame&) = delete;

    void MakeCurrent() const { ImGui::SetCurrentContext(context_); }
    /// Starts a frame of `screen` pixels; the draw list is valid until End.
    ImDrawList& Begin(Vec2 screen, float dt);
    /// Ends the frame; the draw data stays valid until the next Begin.
    ImDrawData* End();
    ImFont& font() const { return *font_; }
    ImGuiContext* context() const { return context_; }

private:
    ImGuiContext* context_;
    ImFont* font_ = nullptr;
};

}  // namespace Engine
