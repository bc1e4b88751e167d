#pragma once
// A named picture for images and the immediate GUI. Sprites are made procedurally at start and
// found by name (the game compares the names of the badges it shows).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace Engine {

class Device;

struct Sprite {
    std::string name;
    TexturePtr texture;
};
using SpritePtr = std::shared_ptr<const Sprite>;

/// The sprites of one device by name. Holds the procedural set from the first use on: the
/// engine's own and those a game adds to every library at start-up.
class SpriteLibrary {
public:
    using Maker = std::function<std::vector<SpritePtr>()>;

    SpriteLibrary();
    static SpriteLibrary& Of(Device& device);
    /// Every library made from now on holds what `make` draws (a game's own pictures); call it
    /// before the first device draws.
    static void AddToEveryLibrary(Maker make);

    void Add(SpritePtr sprite);
    /// Null when no sprite has this name.
    SpritePtr Find(std::string_view name) const;

private:
    std::unordered_map<std::string, SpritePtr> sprites_;
};

}  // namespace Engine
