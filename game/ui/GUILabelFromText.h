#pragma once
// A label that shows a text file of the asset folder over a background picture, at a fixed
// place on the screen, sized to its text with 10 pixels of padding on every side.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Gui.h"

namespace Ruckmoor {

class GUILabelFromText : public Engine::Component, public Engine::IGuiDrawer {
public:
    static constexpr int kPadding = 10;  ///< [Units: GUI px] on each side

    /// The text asset: a path inside the asset folder, read on the first frame.
    std::string textFile;
    Engine::TexturePtr textBackground;
    Engine::Vec2 position{0, 0};  ///< [Units: GUI px] top-left corner, from the top-left of the screen

    /// What was read (empty before the first frame, or when the asset could not be read).
    const std::string& text() const { return text_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnGUI(Engine::Gui& gui) override;

    static void RegisterComponent();

private:
    std::string text_;
    bool started_ = false;
};

}  // namespace Ruckmoor
