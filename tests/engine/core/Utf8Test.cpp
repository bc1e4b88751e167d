// The one UTF-8 rule every entry from outside applies, and the bounded JSON reader and writer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/JsonDocument.h"
#include "engine/core/Utf8.h"

using namespace Engine;

namespace {

// The three bytes of U+FFFD, the replacement character, in UTF-8.
constexpr const char* kFFFD = "\xEF\xBF\xBD";

std::string Times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Utf8, WellFormedAndIllFormedSequencesWithTheirRepair) {
    struct Case { const char* name; std::string text; bool valid; std::string repaired; };
    // A sequence that starts well and is then cut short becomes one replacement, as E2 82 before
    // "a" does. Bytes that can form no valid start are replaced singly: A0 cannot follow ED, so ED
    // A0 80 gives three. Split literals keep a hex escape from taking in the next letter.
    const Case cases[] = {
        {"ASCII", "Ada", true, "Ada"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82"},
        {"the last code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {"overlong NUL", "a\xC0\x80" "b", false, "a" + Times(2, kFFFD) + "b"},
        {"overlong three-byte slash", "\xE0\x80\xAF", false, Times(3, kFFFD)},
        {"a surrogate", "\xED\xA0\x80", false, Times(3, kFFFD)},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, Times(4, kFFFD)},
        {"a lead byte that never starts anything", "\xFF" "x", false, std::string(kFFFD) + "x"},
        {"a stray continuation byte", "x\x80", false, "x" + std::string(kFFFD)},
        {"a sequence cut short is one replacement", "\xE2\x82" "a", false, std::string(kFFFD) + "a"},
        {"a cut sequence at the end", "ok\xF0\x9F\x99", false, "ok" + std::string(kFFFD)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
        EXPECT_EQ(RepairUtf8(c.text), c.repaired);
        EXPECT_TRUE(IsValidUtf8(RepairUtf8(c.text)));
    }
}

TEST(Utf8, NamesLoseControlCharactersAndKeepEverythingElse) {
    // The escape byte goes but the printable "[31m" after it stays: characters are dropped one by
    // one, and whole terminal sequences are not recognised.
    EXPECT_EQ(CleanName("A\tda\n\x1B[31m\x7F"), "Ada[31m");
    EXPECT_EQ(CleanName("\xC2\x85" "Bo\xC2\xA0" "b"), "Bo\xC2\xA0" "b");  // NEL goes, no-break space stays
    EXPECT_EQ(CleanName("\xC0\x80"), Times(2, kFFFD));
    // A name made of nothing but control characters ends up empty, so callers have to be ready for
    // that.
    EXPECT_EQ(CleanName("\x01\x02"), "");
}

TEST(Utf8, CodePointsComeOutOfWellFormedTextAndGoBackTheSame) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82";
    std::vector<char32_t> points;
    std::string again;
    // The loop has no step of its own because NextCodePoint moves pos past what it read, here by
    // 1, 2, 3 and 4 bytes.
    for (size_t pos = 0; pos < text.size();) {
        const auto c = NextCodePoint(text, pos);
        ASSERT_TRUE(c.has_value());
        points.push_back(*c);
        AppendUtf8(again, *c);
    }
    EXPECT_EQ(points, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F642}));
    EXPECT_EQ(again, text);
    // On ill-formed input the position stays put, so a caller that loops has to stop or advance by
    // itself, or it would never end.
    size_t at = 1;
    EXPECT_FALSE(NextCodePoint("a\xED\xA0\x80", at).has_value());
    EXPECT_EQ(at, 1u);
}

TEST(Utf8, PrefixesEndOnACharacterBoundary) {
    // The euro sign fills bytes 2 to 4, so a limit of 4 would split it and it is left out whole. A
    // limit of 5 just fits.
    EXPECT_EQ(Utf8Prefix("ab\xE2\x82\xAC", 4), "ab");
    EXPECT_EQ(Utf8Prefix("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
    // The limit exceeds the text, yet the prefix ends before the ill-formed byte, which is not
    // repaired here.
    EXPECT_EQ(Utf8Prefix("ab\xFF" "cd", 9), "ab");
}

TEST(JsonDocument, NestingIsBoundedAndEveryProblemIsAJsonError) {
    // Exactly the permitted depth has to pass. The first bad text wraps it in one more pair of
    // brackets.
    const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_NO_THROW(ParseJson(deepest));
    const std::string bad[] = {"[" + deepest + "]", "{", "[1,]", "{\"a\": \"\xC0\x80\"}", "nul"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 20));
        try {
            ParseJson(text);
            ADD_FAILURE() << "accepted";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind, JsonError::Kind::Malformed);
        }
    }
}

TEST(JsonDocument, WritingStoredTextNeverThrows) {
    // By default nlohmann's dump throws on a string that is not UTF-8. DumpJson must not, and what
    // it writes has to parse again.
    nlohmann::json doc = {{"name", std::string("Ad\xC0\x80" "a\xED\xA0\x80")}};
    std::string text;
    ASSERT_NO_THROW(text = DumpJson(doc));
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_NO_THROW(ParseJson(text));
}

}  // namespace
