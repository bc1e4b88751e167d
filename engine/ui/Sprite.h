#pragma once
// A named picture for images and the immediate GUI. Sprites are made procedurally at start and
// found by name (the game compares the names of the badges it shows).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace Engine {

class Device;

struct Sprite {
    std::string name;
    TexturePtr texture;
};
using SpritePtr = std::shared_ptr<const Sprite>;

/// The sprites of one device by name. Holds the procedural set from the first use on.
class SpriteLibrary {
public:
    SpriteLibrary();
    static SpriteLibrary& Of(Device& device);

    void Add(SpritePtr sprite);
    /// Null when no sprite has this name.
    SpritePtr Find(std::string_view name) const;

private:
    std::unordered_map<std::string, SpritePtr> sprites_;
};

}  // namespace Engine
