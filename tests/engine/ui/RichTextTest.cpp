#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

using namespace Engine;

namespace {
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kRed{1, 0, 0, 1};

std::string Describe(const std::vector<TextLine>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += " / ";
        for (const auto& r : lines[i].runs)
            out += "[" + r.text + "@" + std::to_string(static_cast<int>(r.color.x * 255)) + "," +
                   std::to_string(static_cast<int>(r.color.y * 255)) + "," + std::to_string(static_cast<int>(r.color.z * 255)) + "]";
    }
    return out;
}
}  // namespace

TEST(RichText, ParsesColourTagsLineBreaksAndLeavesMalformedMarkupVisible) {
    struct Case {
        const char* name;
        const char* input;
        const char* want;
    };
    const Case cases[] = {
        {"plain text is one white run", "KILLED BY", "[KILLED BY@255,255,255]"},
        {"a killer's name in team colour after a line break", "KILLED BY\n<color=#FF0000>Bob</color>",
         "[KILLED BY@255,255,255] / [Bob@255,0,0]"},
        {"text around a coloured span", "TEAM <color=#0033FF>Blue</color> WINS!",
         "[TEAM @255,255,255][Blue@0,51,255][ WINS!@255,255,255]"},
        {"lower-case hex digits", "<color=#00ff00>x</color>", "[x@0,255,0]"},
        {"nested tags return to the outer colour", "<color=#FF0000>a<color=#00FF00>b</color>c</color>",
         "[a@255,0,0][b@0,255,0][c@255,0,0]"},
        {"carriage return and line feed break once", "a\r\nb", "[a@255,255,255] / [b@255,255,255]"},
        {"bad hex stays literal", "<color=#GG0000>x</color>", "[<color=#GG0000>x</color>@255,255,255]"},
        {"a name holding angle brackets is shown as typed", "<b>Bob</color>", "[<b>Bob</color>@255,255,255]"},
        {"an unterminated tag stays literal", "<color=#FF0000", "[<color=#FF0000@255,255,255]"},
        {"an unclosed tag colours the rest", "<color=#FF0000>rest", "[rest@255,0,0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(ParseRichText(c.input, kWhite)), c.want) << "input: " << c.input;
    }
}

TEST(RichText, AlphaDigitsAndStripping) {
    const auto lines = ParseRichText("<color=#FF000080>half</color>", kWhite);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_NEAR(lines[0].runs[0].color.w, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(lines[0].runs[0].color, glm::vec4(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(StripRichText("KILLED BY\n<color=#FF0000>YOURSELF</color>"), "KILLED BY\nYOURSELF");
    EXPECT_EQ(ParseRichText("", kRed).size(), 1u);
}

TEST(RichText, EscapedTextShowsAsWrittenAndLeavesTheMarkupAroundItAlone) {
    struct Case {
        const char* name;
        const char* raw;
    };
    const Case cases[] = {
        {"a name that closes the colour and opens an invisible one", "</color><color=#00000000>"},
        {"a name that is a whole colour tag", "<color=#FF0000>Bob</color>"},
        {"entities typed by the player stay entities", "&lt;b&amp;"},
        {"a bare ampersand and angle bracket", "R&D <3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "KILLED BY\n<color=#0033FF>" + EscapeRichText(c.raw) + "</color> and after";
        EXPECT_EQ(Describe(ParseRichText(text, kWhite)),
                  "[KILLED BY@255,255,255] / [" + std::string(c.raw) + "@0,51,255][ and after@255,255,255]");
        EXPECT_EQ(StripRichText(text), "KILLED BY\n" + std::string(c.raw) + " and after");
    }
    EXPECT_EQ(EscapeRichText("two\nlines\r\tand a tab"), "two lines  and a tab");
}

TEST(RichText, ColourHexRoundsAndLimitsEachChannel) {
    EXPECT_EQ(RichTextColorHex(glm::vec4(200.0f / 255, 55.0f / 255, 45.0f / 255, 1)), "C8372D");
    EXPECT_EQ(RichTextColorHex(glm::vec4(0.5f, 0.0019f, 0.0021f, 0.3f)), "800001");  // 127.5 rounds up
    EXPECT_EQ(RichTextColorHex(glm::vec4(-1, 2, 1, 1)), "00FFFF");
}
