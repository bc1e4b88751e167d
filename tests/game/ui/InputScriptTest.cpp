// The input script: its text form, the lines it refuses (by number), and its replay against game
// time into the same input path as the window's events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include "HudFixture.h"
#include "game/ui/InputScript.h"
#include "game/ui/InputScriptPlayer.h"

using namespace Ruckmoor;
using namespace Ruckmoor::Testing;
using Engine::Vec2;
using Kind = InputScriptEvent::Kind;
using Phase = InputScriptEvent::Phase;

TEST(InputScript, ReadsEveryFormWithCommentsAndBlankLines) {
    // Times are out of order on purpose, and one line ends in a carriage return. Of the 15 lines,
    // the comment and the blank one give no event, which leaves 13.
    const InputScript s = InputScript::Parse(
        "# a warm-up lap\n"
        "2.0 key down W\n"
        "\n"
        "4.0 key up W   # let go\n"
        "1.0 move 0 1\n"
        "3 aim 1 -0.5\n"
        "1.5 pointer down 1 200 600\r\n"
        "1.5 pointer move 1 260 600\n"
        "1.5 pointer up 1 260 600\n"
        "5.0 mouse down left 640 300\n"
        "5.25 mouse move 700 310\n"
        "5.5 mouse up right 640 300\n"
        "6 controller axis righttrigger 1\n"
        "6.5 controller button down a\n"
        "7 key down left shift\n");
    ASSERT_TRUE(s.ok()) << s.errors.front();
    ASSERT_EQ(s.events.size(), 13u);
    // time order; lines of one time keep their order
    EXPECT_EQ(s.events[0].kind, Kind::Move);
    EXPECT_EQ(s.events[0].line, 5);
    EXPECT_EQ(s.events[1].kind, Kind::Pointer);
    EXPECT_EQ(s.events[1].phase, Phase::Down);
    EXPECT_EQ(s.events[1].pointer, 1);
    EXPECT_EQ(s.events[1].vector, Vec2(200, 600));
    EXPECT_EQ(s.events[2].phase, Phase::Move);
    EXPECT_EQ(s.events[3].phase, Phase::Up);
    EXPECT_EQ(s.events[4].code, SDL_SCANCODE_W);
    EXPECT_EQ(s.events[5].vector, Vec2(1, -0.5f));
    EXPECT_EQ(s.events[6].line, 4);
    EXPECT_EQ(s.events[6].phase, Phase::Up);
    EXPECT_EQ(s.events[7].code, SDL_BUTTON_LEFT);
    EXPECT_EQ(s.events[8].kind, Kind::MouseMove);
    EXPECT_EQ(s.events[9].code, SDL_BUTTON_RIGHT);
    EXPECT_EQ(s.events[10].code, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    EXPECT_FLOAT_EQ(s.events[10].value, 1);
    EXPECT_EQ(s.events[11].code, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(s.events[12].code, SDL_SCANCODE_LSHIFT) << "key names may hold spaces";
}

TEST(InputScript, RefusesEachBadLineByItsNumber) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Some entries hold only the start of the message, since the check below compares prefixes.
    // Several inputs are numbers that still must be refused: "nan" as a time, "1e9" as a pixel
    // position and 1.5 on an axis. The comma in "0,5" is no decimal point.
    const Case cases[] = {
        {"1.0 jump", "unknown event \"jump\""},
        {"soon key down W", "\"soon\" is not a time in seconds from 0"},
        {"-1 key down W", "\"-1\" is not a time"},
        {"nan move 0 1", "\"nan\" is not a time"},
        {"1.0", "expected \"TIME EVENT ...\""},
        {"1.0 key press W", "expected \"TIME key down|up NAME\""},
        {"1.0 key down", "expected \"TIME key down|up NAME\""},
        {"1.0 key down Wubble", "unknown key \"Wubble\""},
        {"1.0 move 0", "expected \"TIME move X Y\""},
        {"1.0 aim 2 0", "\"2\" is not a stick value from -1 to 1"},
        {"1.0 move 0,5 1", "\"0,5\" is not a stick value"},
        {"1.0 pointer down -1 10 10", "\"-1\" is not a touch id"},
        {"1.0 pointer press 1 10 10", "expected \"TIME pointer down|move|up ID X Y\""},
        {"1.0 pointer down 1 10", "expected \"TIME pointer down|move|up ID X Y\""},
        {"1.0 pointer down 1 10 1e9", "\"1e9\" is not a pixel position"},
        {"1.0 mouse down thumb 1 1", "unknown mouse button \"thumb\""},
        {"1.0 mouse move 1", "expected \"TIME mouse down|up BUTTON X Y, or TIME mouse move X Y\""},
        {"1.0 controller axis sideways 1", "unknown controller axis \"sideways\""},
        {"1.0 controller button down z", "unknown controller button \"z\""},
        {"1.0 controller axis leftx 1.5", "\"1.5\" is not an axis value from -1 to 1"},
        {"1.0 key down \x01W", "holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A comment, a good line and a blank one come first, so the bad line is number 4 only if
        // all three are counted. The good line must not add an error or make the script pass as
        // ok.
        const InputScript s = InputScript::Parse(std::string("# first\n0.5 key down W\n\n") + c.line + "\n");
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_THAT(s.errors[0], ::testing::StartsWith(std::string("line 4: ") + c.error));
        EXPECT_FALSE(s.ok());
    }
    const InputScript several = InputScript::Parse("1 jump\n2 key down W\n3 hop\n");
    EXPECT_EQ(several.errors, (std::vector<std::string>{
                                  "line 1: unknown event \"jump\" (key, move, aim, pointer, mouse, controller)",
                                  "line 3: unknown event \"hop\" (key, move, aim, pointer, mouse, controller)"}))
        << "every bad line is named, not just the first";
    // One byte over the limit is enough. The text is otherwise a single comment, so its size is
    // the only thing to refuse, and no second error about the long line may follow.
    EXPECT_EQ(InputScript::Parse(std::string(InputScript::kMaxBytes + 1, '#')).errors,
              (std::vector<std::string>{"the script is larger than 1 MiB"}));
    // The command itself is valid and 12 characters long; the 1000 trailing spaces count too and
    // take the line to 1012.
    EXPECT_EQ(InputScript::Parse("1 key down W" + std::string(1000, ' ')).errors,
              (std::vector<std::string>{"line 1: longer than 1000 characters"}));
    // A file that cannot be read gives a script that is not ok, and no exception.
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.txt").ok());
}

struct Replay : HudFixture {
    InputScriptPlayer* player = nullptr;
    void Start(const std::string& text) {
        // Build comes first because it creates the presentation that the player is installed with.
        Build();
        const InputScript script = InputScript::Parse(text);
        ASSERT_TRUE(script.ok());
        player = &InputScriptPlayer::Install(device, *presentation, script);
    }
    /// Runs frames until game time reaches `t`.
    void RunTo(float t) {
        while (device.time.time + kDt * 0.5f < t) Frame();
    }
};

TEST_F(Replay, EventsApplyInTheFirstFrameThatReachesTheirTime) {
    Start("0.105 key down D\n"
          "0.2 key up D   # a tap of key D for a tenth of a second\n"
          "0.3 move 0 1\n"
          "0.4 move 0 0\n"
          "0.5 aim -1 0\n"
          "0.6 aim 0 0\n");
    // RunTo allows half a frame of rounding, so this stops at 6/60 s, just short of the first
    // event at 0.105 s.
    RunTo(0.1f);
    EXPECT_EQ(player->eventsApplied(), 0u);
    EXPECT_FALSE(move->isDragging);
    Frame();  // 7/60 s: past 0.105
    EXPECT_EQ(player->eventsApplied(), 1u);
    EXPECT_EQ(move->position, Vec2(1, 0)) << "held in the very frame the key went down";
    RunTo(0.35f);
    // Key down, key up and the first move have passed by 0.35 s. The stick points straight up and
    // not diagonally, so D was released at 0.2 s.
    EXPECT_EQ(player->eventsApplied(), 3u);
    EXPECT_EQ(move->position, Vec2(0, 1));
    RunTo(0.55f);
    // A move of 0 0 lets go of the stick, so it ends the drag and does not hold the stick at its
    // centre.
    EXPECT_FALSE(move->isDragging);
    EXPECT_EQ(aim->position, Vec2(-1, 0));
    RunTo(1.0f);
    EXPECT_FALSE(aim->isDragging);
    // scriptLines counts the events of the script, six here, so equal numbers mean that the replay
    // is done.
    EXPECT_EQ(player->eventsApplied(), player->scriptLines());
    EXPECT_EQ(player->scriptLines(), 6u);
    EXPECT_EQ(InputScriptPlayer::Of(device), player);
}

TEST_F(Replay, TouchesAndTheMouseGoThroughTheWindowsPath) {
    // the aim stick's centre is 180 px in from the right and the bottom of 1280 x 720
    Start("0.1 pointer down 4 1100 540\n"
          "0.1 pointer move 4 1100 400\n"
          "0.1 mouse down left 180 540\n"
          "0.1 mouse move 300 540\n");
    // All four events share one time and keep their order, so each press comes before its move.
    // The touch and the mouse are separate pointers, each holding its own stick.
    RunTo(0.2f);
    // Script positions count from the top left, so going from y 540 to 400 is 140 px upwards and
    // reads as +1 on the stick.
    EXPECT_EQ(aim->position, Vec2(0, 1));
    EXPECT_EQ(move->position, Vec2(1, 0));
    EXPECT_EQ(player->eventsApplied(), 4u);
}
