// The rank badges are in every device's sprite library once the game has registered them, each
// a shield: opaque in the middle, clear in the corner below its point.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Device.h"
#include "engine/ui/Sprite.h"
#include "game/content/RankBadges.h"

using namespace Ruckmoor;

TEST(RankBadges, EveryDeviceHoldsEachBadgeByItsName) {
    RegisterRankBadges();
    RegisterRankBadges();  // a second call adds nothing twice
    for (int device = 0; device < 2; ++device) {
        Engine::Device d(Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
        for (int i = 0; i < kRankBadgeCount; ++i) {
            SCOPED_TRACE("device " + std::to_string(device) + ", badge " + std::to_string(i));
            Engine::SpritePtr s = Engine::SpriteLibrary::Of(d).Find("RankBadge" + std::to_string(i));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->texture->GetPixel(32, 32).w, 1.0f) << "badge centre is opaque";
            EXPECT_EQ(s->texture->GetPixel(0, 63).w, 0.0f) << "the corner below the point is clear";
        }
    }
    EXPECT_EQ(RankBadge(99)->name, "RankBadge7") << "a rank past the last shows the last";
}
