// Where bots come from: the spawner by network mode, its timing and team fill, and what a bot
// looks like after its first frame (name, team colour) on the host and on a client.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/SceneFile.h"
#include "engine/net/FixedText32.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/combat/BotNames.h"
#include "game/combat/BotRules.h"
#include "tests/game/combat/BotWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::BotWorld;

namespace {

// Zero lies outside the numbers the first draw can give, so it can stand for "any" without
// shutting out a real one.
constexpr int kAnyNumber = 0;

// The names draw first a number, then a list position; this finds a seed whose draws are given.
std::optional<uint64_t> SeedDrawing(int n, int k) {
    for (uint64_t seed = 0; seed < 2'000'000; ++seed) {
        // Each seed gets a fresh generator, so skipping the second draw after a mismatch does not
        // disturb the next try.
        Engine::Random r(seed);
        const int drawnN = r.Range(1, 9999);
        if ((n == kAnyNumber || drawnN == n) && r.Range(1, 50) == k) return seed;
    }
    return std::nullopt;
}

// Hosts a match the way `mode` does, with the mode stored as the menu stores it.
void HostIn(BotWorld& world, NetworkMode mode) {
    BotWorld::On(world.host(), [&] {
        // The mode has to be stored before CreateMatch, so that it is already in place when the
        // match scene starts and the spawner decides on its bots.
        world.host().prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(mode));
        NetworkManagerCustom::GetInstance()->CreateMatch();  // every hosting path ends here
    });
    world.StepUntil([&] { return BotWorld::Admitted(world.host()); });
}

}  // namespace

// Replaying a found seed makes both draws known in advance. The first case also fixes the padding:
// 42 becomes four digits, User0042.
TEST(BotNamesTest, TheSecondDrawGivesAListNameBelowTwentyFiveAndKeepsTheUserNameOtherwise) {
    struct Case { const char* name; int n, k; std::string want; };
    const Case cases[] = {
        {"k of 25 or more keeps the number", 42, 25, "User0042"},
        {"k 1 is the first list name drawn", kAnyNumber, 1, "MK_runner"},
        {"k 24 is the last", kAnyNumber, 24, "Santiago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seed = SeedDrawing(c.n, c.k);
        ASSERT_TRUE(seed);
        Engine::Random random(*seed);
        EXPECT_EQ(DrawBotName(random), c.want);
    }
}

TEST(BotNamesTest, PositionZeroIsNeverDrawnAndAboutHalfTheBotsGetAListName) {
    Engine::Random random(99);
    std::map<std::string, int> drawn;
    constexpr int kDraws = 20000;
    int listed = 0;
    for (int i = 0; i < kDraws; ++i) {
        const std::string name = DrawBotName(random);
        ++drawn[name];
        // rfind with position 0 matches at the start of the text alone, so this is a "starts with
        // User" test.
        if (name.rfind("User", 0) != 0) ++listed;
    }
    // Position 0 holds a name that the second draw, which begins at 1, cannot reach.
    EXPECT_EQ(drawn.count("ZivAvuz2"), 0u);
    // With 20000 draws over 49 equally likely positions, each list name is expected about 408
    // times, so a count of zero means it cannot be drawn.
    for (size_t k = 1; k < kBotNames.size(); ++k) EXPECT_GT(drawn[std::string(kBotNames[k])], 0) << kBotNames[k];
    // Positions 1 to 24 out of 1 to 49 give a list name, a share of about 0.49. Chance moves it by
    // roughly 0.0035 at this sample size, well inside the tolerance.
    EXPECT_NEAR(static_cast<double>(listed) / kDraws, 24.0 / 49.0, 0.02);
}

TEST(BotNamesTest, TheListKeepsItsCyrillicNamesInUtf8AndEveryNameFitsTheNameField) {
    EXPECT_EQ(kBotNames[18], "\xD0\xA1\xD0\xBF\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xD0\xBA");  // Spartak
    // Cyrillic letters take two bytes each in UTF-8, so these nine characters need 16 bytes. Room
    // in the name field has to be counted in bytes.
    EXPECT_EQ(kBotNames[21], "V_\xD0\x90\xD0\xBB\xD1\x8C\xD0\xB1\xD0\xB5\xD1\x80\xD1\x82");
    std::set<std::string_view> unique(kBotNames.begin(), kBotNames.end());
    EXPECT_EQ(unique.size(), 25u);
    // The round trip through the fixed-size text would show any name that is cut short or altered.
    for (std::string_view name : kBotNames) EXPECT_EQ(Engine::FixedText32(std::string(name)).str(), name);
}

TEST(BotSpawnerTest, ANetworkModeDecidesWhetherAndHowManyBotsTheHostCreates) {
    struct Case { const char* name; NetworkMode mode; int fewest, most; };
    const Case cases[] = {
        {"LAN games have no bots", NetworkMode::LAN, 0, 0},
        {"an online host adds one or two", NetworkMode::Online, 1, 2},
        {"offline takes the host's number", NetworkMode::Offline, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host's setting is 3 in every case, so the LAN and online rows also show that those
        // modes do not follow it.
        BotWorld world(3);
        HostIn(world, c.mode);
        // Three bots are due about 1.5 seconds after the scene starts; the rest of the four
        // seconds gives any surplus bot time to appear.
        world.StepSeconds(4);
        const int bots = static_cast<int>(BotWorld::Bots(world.host()).size());
        EXPECT_GE(bots, c.fewest);
        EXPECT_LE(bots, c.most);
    }
}

TEST(BotSpawnerTest, OnlineHostsAddOneBotOrTwoAndNeverMore) {
    std::set<size_t> seen;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        // The setting asks for five bots, more than an online host may add, so a spawner that
        // followed it would be noticed.
        BotWorld world(5, 0, seed);
        HostIn(world, NetworkMode::Online);
        world.StepSeconds(3);
        seen.insert(BotWorld::Bots(world.host()).size());
    }
    // Comparing the whole set demands that both counts turn up among the six seeds and that no
    // other count does.
    EXPECT_EQ(seen, (std::set<size_t>{1, 2}));
}

TEST(BotSpawnerTest, OfflineTheArenaNumberHoldsUnlessTheHostChoosesOneAndZeroMeansNone) {
    struct Case { const char* name; int setting; size_t want; };
    const Case cases[] = {
        {"no choice of the host: the arena's five", -1, 5},
        {"the host's number", 2, 2},
        {"zero bots", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A setting of -1 stands for no choice, while 0 is a real choice; the two must not be
        // treated alike.
        BotWorld world(c.setting);
        world.HostOffline();
        // Even the largest case is done in time: the fifth bot comes 1 + 4 * 0.25 = 2 seconds
        // after the scene.
        world.StepSeconds(4);
        EXPECT_EQ(BotWorld::Bots(world.host()).size(), c.want);
    }
}

TEST(BotSpawnerTest, TheFirstBotComesOneSecondAfterTheSceneAndEachNextAQuarterSecondLater) {
    BotWorld world(3);
    BotWorld::On(world.host(), [] { NetworkManagerCustom::StartMatch(NetworkMode::Offline); });
    world.host().prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Offline));
    std::optional<float> sceneAt;
    std::vector<float> spawnedAt;
    // The loop ends at the third bot; the frame limit keeps a spawner that has stalled from
    // hanging the test.
    for (int f = 0; f < 200 && spawnedAt.size() < 3; ++f) {
        world.Step();
        BotWorld::On(world.host(), [&] {
            // The delay is measured from the first frame in which the match exists, not from the
            // call that started it, so the time to load the scene is left out.
            if (!sceneAt && GameManager::GetInstance()) sceneAt = world.host().time.time;
            // The census is polled once a frame. Two bots arriving in one frame would get the same
            // time and fail the interval checks.
            const int count = BotCensus::Current().spawned;
            while (static_cast<int>(spawnedAt.size()) < count) spawnedAt.push_back(world.host().time.time);
        });
    }
    ASSERT_TRUE(sceneAt);
    ASSERT_EQ(spawnedAt.size(), 3u);
    const float dt = BotWorld::kDt;
    // Both moments are seen at frame ends and can each be late by a frame, hence the slack of two
    // frames.
    EXPECT_NEAR(spawnedAt[0] - *sceneAt, BotRules::firstSpawnDelay, 2 * dt);
    EXPECT_NEAR(spawnedAt[1] - spawnedAt[0], BotRules::spawnInterval, 1.5f * dt);
    EXPECT_NEAR(spawnedAt[2] - spawnedAt[1], BotRules::spawnInterval, 1.5f * dt);
}

TEST(BotSpawnerTest, BotsFillTheSmallerTeamAndTheirSizesStayCounted) {
    BotWorld world(5);
    ASSERT_TRUE(world.HostWithBots(5));
    // the host's player sits in team 0; the bots go 1, 0, 1, 0, 1
    EXPECT_EQ(BotWorld::Sizes(world.host()), (std::vector<int>{3, 3}));
    std::vector<int> teams;
    for (PlayerBot* bot : BotWorld::Bots(world.host())) teams.push_back(bot->teamIndex);
    EXPECT_EQ(teams, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST(BotSpawnerTest, AClientThatStoredOfflineCreatesNoBotsOfItsOwn) {
    BotWorld world(1, 1);
    ASSERT_TRUE(world.HostWithBots(1));
    // The client's stored mode says offline, which on a host would create bots. Being a client has
    // to outweigh it.
    world.client(0).prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Offline));
    world.Join(0);
    world.StepSeconds(3);
    EXPECT_EQ(BotWorld::On(world.client(0), [] { return BotCensus::Current().spawned; }), 1)
        << "the client sees the host's bot and adds none";
    // The host and its bot make {1, 1}; the client then takes team 0 on the tie. The bot is
    // counted although the join hides it.
    EXPECT_EQ(BotWorld::Sizes(world.host()), (std::vector<int>{2, 1})) << "host and client in team 0, the bot in team 1";
}

TEST(BotSpawnerTest, ABotIsNamedOnTheHostAndWearsItsTeamColourEverywhere) {
    BotWorld world(2, 1);
    ASSERT_TRUE(world.HostWithBots(2));
    world.Join(0);
    world.Step(5);
    // Both lists are in creation order, which is what lets index i pair a bot on the host with its
    // copy on the client.
    const auto hostBots = BotWorld::Bots(world.host());
    const auto clientBots = BotWorld::Bots(world.client(0));
    ASSERT_EQ(clientBots.size(), hostBots.size());
    for (size_t i = 0; i < hostBots.size(); ++i) {
        const std::string name = BotWorld::On(world.host(), [&] { return hostBots[i]->myName.Value().str(); });
        // The search starts at the second list entry, because the first is not a name a bot can
        // draw.
        EXPECT_TRUE(name.rfind("User", 0) == 0 ||
                    std::find(kBotNames.begin() + 1, kBotNames.end(), name) != kBotNames.end())
            << name;
        EXPECT_EQ(BotWorld::On(world.host(), [&] { return hostBots[i]->label->text; }), name);
        // The same checks run on the host's bot and on the client's copy, each against the teams
        // of its own device.
        for (PlayerBot* bot : {hostBots[i], clientBots[i]}) {
            BotWorld::On(bot->device(), [&] {
                EXPECT_EQ(bot->myName.Value().str(), name);
                const auto& teams = GameManager::GetInstance()->teams;
                for (const auto& r : bot->renderers)
                    EXPECT_EQ(r->material, teams[static_cast<size_t>(bot->teamIndex.Value())].material);
            });
        }
    }
}

TEST(BotSpawnerTest, ASceneSpawnerNamingAnUnknownTemplateOrANegativeNumberIsRefusedWithAClearError) {
    // This test builds a bare device without BotWorld, so it registers the game's types itself
    // before the scene names them.
    RegisterGameTypes();
    Engine::Device device(Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    // Capturing starts before the scene is built, because the refusals are logged while it is
    // being built.
    auto log = device.log.Capture();
    const auto doc = nlohmann::json::parse(R"({ "objects": [
        { "name": "Good", "components": [ { "type": "BotSpawner", "maxBots": 4, "templates": ["BotScout"] } ] },
        { "name": "Unknown", "components": [ { "type": "BotSpawner", "maxBots": 4, "templates": ["Tank"] } ] },
        { "name": "Negative", "components": [ { "type": "BotSpawner", "maxBots": -2, "templates": [] } ] },
        { "name": "NotAList", "components": [ { "type": "BotSpawner", "templates": "BotScout" } ] } ] })");
    Engine::BuildSceneObjects(device, doc, "Test");
    const auto* good = device.FindObject("Good")->GetComponent<BotSpawner>();
    ASSERT_TRUE(good);
    EXPECT_EQ(good->maxBots, 4);
    // Template names are resolved to registry pointers during the build, so the spawner holds the
    // very object that Find returns.
    EXPECT_EQ(good->templates, (std::vector<const Engine::Template*>{Engine::TemplateRegistry::Find("BotScout")}));
    // A refused spawner is left off its object, but the object is still created; looking it up by
    // name still works.
    for (const char* bad : {"Unknown", "Negative", "NotAList"})
        EXPECT_FALSE(device.FindObject(bad)->GetComponent<BotSpawner>()) << bad;
    const auto errors = log->Texts(Engine::LogLevel::Error);
    // One error for each bad spawner and none for the good one. They come in document order, so
    // the first is about the unknown template.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("unknown bot template \"Tank\""), std::string::npos) << errors[0];
}
