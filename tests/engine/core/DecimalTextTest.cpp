/*
 * Runs one table of texts through the integer and the float parser, then checks number formatting
 * and trimming. An empty optional in the table means the parser must refuse the text.
 */
#include <gtest/gtest.h>

#include "engine/core/DecimalText.h"

using namespace Engine;

TEST(DecimalText, ReadsOnlyWholeNumbersAndFiniteDecimalsAndWritesTheShortestForm) {
    struct Case {
        const char* text;
        std::optional<int> whole;
        std::optional<float> decimal;
    };
    const Case cases[] = {
        {"12", 12, 12.0f},   {" +7\n", 7, 7.0f},      {"-3", -3, -3.0f},     {".10", {}, 0.1f},
        {"1e-2", {}, 0.01f}, {"", {}, {}},            {"   ", {}, {}},        {"12abc", {}, {}},
        {"nan", {}, {}},     {"inf", {}, {}},         {"99999999999", {}, 1e11f}, {"+-1", {}, {}},
    };
    for (const auto& c : cases) {
        // The parsers are judged separately: 99999999999 exceeds a 32-bit int and is refused
        // there, yet reads as the float 1e11.
        EXPECT_EQ(ParseDecimalInt(c.text), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(ParseDecimalFloat(c.text), c.decimal) << '"' << c.text << '"';
    }
    EXPECT_EQ(FloatText(0.1f), "0.1");
    EXPECT_EQ(FloatText(0.25f), "0.25");
    EXPECT_EQ(FloatText(1.0f), "1");
    // The shortest text must still read back as the identical float.
    EXPECT_EQ(ParseDecimalFloat(FloatText(0.3f)), 0.3f);
    EXPECT_EQ(TrimSpace("\t a b \r\n"), "a b");
}
