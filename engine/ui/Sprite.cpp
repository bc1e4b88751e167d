#include "engine/ui/Sprite.h"

#include <mutex>

#include "engine/core/Device.h"
#include "engine/ui/ProceduralSprites.h"

namespace Engine {

namespace {
struct Makers {
    std::mutex mutex;
    std::vector<SpriteLibrary::Maker> list;
};

Makers& GameMakers() {
    static Makers makers;
    return makers;
}
}  // namespace

SpriteLibrary::SpriteLibrary() {
    for (SpritePtr s : ProceduralSprites::All()) Add(std::move(s));
    Makers& makers = GameMakers();
    std::lock_guard lock(makers.mutex);
    for (const Maker& make : makers.list)
        for (SpritePtr s : make()) Add(std::move(s));
}

void SpriteLibrary::AddToEveryLibrary(Maker make) {
    Makers& makers = GameMakers();
    std::lock_guard lock(makers.mutex);
    makers.list.push_back(std::move(make));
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
