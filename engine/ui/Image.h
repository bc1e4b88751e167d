#pragma once
// Shows a sprite tinted by the colour, or a plain rectangle of the colour when it has none.
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Engine {

class Image : public Graphic {
public:
    SpritePtr sprite;

    /// The shown sprite's name; empty when none.
    std::string spriteName() const { return sprite ? sprite->name : std::string(); }
    void Paint(UiPainter& painter) const override;
};

}  // namespace Engine
