#include <gtest/gtest.h>

#include "engine/io/Utf16.h"

using namespace Engine;

namespace {

TEST(Utf16, TextOfEveryLengthClassSurvivesTheRoundTrip) {
    // one, two, three and four UTF-8 bytes per character; the last needs a surrogate pair
    const std::string text = "TDM \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAF";
    const auto units = Utf8ToUtf16(text);
    ASSERT_TRUE(units);
    EXPECT_EQ(*units, (std::u16string{u'T', u'D', u'M', u' ', 0x00E9, 0x20AC, 0xD83C, 0xDFAF}));
    EXPECT_EQ(Utf16ToUtf8(*units), text);
    EXPECT_EQ(Utf8ToUtf16(""), std::u16string());
}

TEST(Utf16, MalformedInputGivesNoResult) {
    struct Case {
        const char* name;
        std::string utf8;
    };
    const Case utf8Cases[] = {
        {"stray continuation byte", "a\x80"},
        {"cut two-byte form", "\xC3"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte no encoding uses", "\xF8\x88\x80\x80\x80"},
        {"continuation missing in the middle", "\xE2\x28\xA1"},
    };
    for (const auto& c : utf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Utf8ToUtf16(c.utf8));
    }
    const std::u16string utf16Cases[] = {
        {0xD800},           // high surrogate at the end
        {0xDC00, u'a'},     // low surrogate first
        {0xD800, u'a'},     // high surrogate followed by an ordinary unit
        {0xD800, 0xD800},   // two high surrogates
    };
    for (const auto& c : utf16Cases) EXPECT_FALSE(Utf16ToUtf8(c)) << static_cast<int>(c[0]);
}

}  // namespace
