#include "game/core/MatchNotices.h"

#include "engine/core/Device.h"

namespace Ruckmoor {

MatchNotices& MatchNotices::Of(Engine::Device& device) { return device.Local<MatchNotices>(); }

void MatchNotices::Post(Engine::Device& device, std::string text) {
    // two recovery paths that meet the same failure tell it once
    if (const MatchNotice* last = latest(); last && last->text == text && device.time.time - last->postedAt < kRepeatAfter)
        return;
    device.log.Info("Notice: " + text);
    if (posted_.size() >= kKept) posted_.erase(posted_.begin());
    posted_.push_back(MatchNotice{std::move(text), device.time.time});
}

void PostMatchNotice(std::string text) {
    Engine::Device& device = Engine::Device::Current();
    MatchNotices::Of(device).Post(device, std::move(text));
}

}  // namespace Ruckmoor
