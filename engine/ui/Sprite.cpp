#include "engine/ui/Sprite.h"

#include "engine/core/Device.h"
#include "engine/ui/ProceduralSprites.h"

namespace Engine {

SpriteLibrary::SpriteLibrary() {
    for (SpritePtr s : ProceduralSprites::All()) Add(std::move(s));
}

SpriteLibrary& SpriteLibrary::Of(Device& device) { return device.Local<SpriteLibrary>(); }

void SpriteLibrary::Add(SpritePtr sprite) {
    if (sprite) sprites_[sprite->name] = std::move(sprite);
}

SpritePtr SpriteLibrary::Find(std::string_view name) const {
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : it->second;
}

}  // namespace Engine
