/*
 * Checks how numbers become text and are read back under a given set of locale signs. The formats
 * are built as decimal sign, negative sign and group separator, and are called directly, so the
 * tests neither install a format nor depend on the installed one. Writing is covered by a table
 * run in two locales, reading by accepted values, range limits and malformed text.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ScopedNumberFormat.h"

using namespace Pairwell;

namespace {

// One value with its expected text in each locale; precision is the number of significant digits,
// 7 for the single cases and 15 for the double ones.
struct GeneralCase {
    const char* name;
    double value;
    int precision;
    const char* dot;
    const char* comma;
};

// Exponent form starts below exponent -4 or when the exponent reaches the precision: 1e7 at 7
// digits gives 1E+07, while 9999999 has exponent 6 and stays in full. Rounding comes first, so
// 9.9999996 at 7 digits becomes 10.
constexpr GeneralCase kGeneral[] = {
    {"half, single", 0.5, 7, "0.5", "0,5"},
    {"tenth, double", 0.1, 15, "0.1", "0,1"},
    {"tenth as a single keeps 7 digits", static_cast<double>(0.1f), 7, "0.1", "0,1"},
    {"exponent -4 stays fixed", 0.0001, 15, "0.0001", "0,0001"},
    {"exponent -5 switches to exponent form", 0.00001, 15, "1E-05", "1E-05"},
    {"15 digits stay in full as a double", 123456789012345.0, 15, "123456789012345", "123456789012345"},
    {"1e15 as a double", 1e15, 15, "1E+15", "1E+15"},
    {"1e7 as a single", 1e7, 7, "1E+07", "1E+07"},
    {"just below the single limit", 9999999.0, 7, "9999999", "9999999"},
    {"rounding carries into the exponent", 9.9999996, 7, "10", "10"},
    {"mantissa with digits", 1.25e-7, 15, "1.25E-07", "1,25E-07"},
    {"negative fixed", -2.5, 15, "-2.5", "-2,5"},
    {"negative exponent form", -3e20, 15, "-3E+20", "-3E+20"},
    {"three exponent digits", 1e-300, 15, "1E-300", "1E-300"},
    {"zero", 0.0, 15, "0", "0"},
    {"integral double", 42.0, 15, "42", "42"},
    {"single precision rounding", static_cast<double>(3.14159265f), 7, "3.141593", "3,141593"},
    {"double precision rounding", 3.141592653589793, 15, "3.14159265358979", "3,14159265358979"},
    {"largest double", DBL_MAX, 15, "1.79769313486232E+308", "1,79769313486232E+308"},
};

TEST(NumberFormat, GeneralFormInBothLocales) {
    for (const auto& c : kGeneral) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScopedNumberFormat::Dot().General(c.value, c.precision), c.dot);
        EXPECT_EQ(ScopedNumberFormat::Comma().General(c.value, c.precision), c.comma);
    }
}

TEST(NumberFormat, LocaleNegativeSignIsUsedForWritingAndReading) {
    // The literals are split after the sign because a hex escape takes in every hex digit that
    // follows; \x92 joined to 12 would be read as one longer escape.
    const NumberFormat minus{".", "\xE2\x88\x92", ","};  // U+2212 MINUS SIGN
    EXPECT_EQ(minus.Integer(-12), "\xE2\x88\x92" "12");
    EXPECT_EQ(minus.General(-0.5, 7), "\xE2\x88\x92" "0.5");
    EXPECT_EQ(minus.ParseInt64("\xE2\x88\x92" "12"), -12);
    EXPECT_DOUBLE_EQ(minus.ParseDouble("\xE2\x88\x92" "0.5"), -0.5);
    // The locale's sign replaces the ASCII hyphen, which is then malformed input.
    EXPECT_THROW(minus.ParseInt64("-12"), FormatError);
}

TEST(NumberFormat, IntegerReadingAcceptsSpaceAndSignOnly) {
    const NumberFormat dot = ScopedNumberFormat::Dot();
    EXPECT_EQ(dot.ParseInt64("  +42\n"), 42);
    EXPECT_EQ(dot.ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(dot.ParseInt64("9223372036854775807"), INT64_MAX);
    // One past either limit is an OverflowError, distinct from the FormatError for text that is no
    // integer.
    EXPECT_THROW(dot.ParseInt64("9223372036854775808"), OverflowError);
    EXPECT_THROW(dot.ParseInt64("-9223372036854775809"), OverflowError);
    // Group separators are refused here, as in 1,000, although ParseDouble accepts them.
    for (const char* bad : {"", " ", "-", "1 2", "0x10", "1.0", "1,000", "abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(dot.ParseInt64(bad), FormatError);
    }
    EXPECT_THROW(dot.ParseInt32("2147483648"), OverflowError);
    EXPECT_EQ(dot.ParseInt32("-2147483648"), INT32_MIN);
}

TEST(NumberFormat, DoubleReadingFollowsTheLocale) {
    const NumberFormat dot = ScopedNumberFormat::Dot(), comma = ScopedNumberFormat::Comma();
    EXPECT_DOUBLE_EQ(dot.ParseDouble("1,234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(comma.ParseDouble("1.234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(comma.ParseDouble("0,5"), 0.5);
    EXPECT_DOUBLE_EQ(dot.ParseDouble("1E-05"), 1e-05);
    EXPECT_DOUBLE_EQ(dot.ParseDouble(" -2.5e+3 "), -2500);
    // Infinity is read back from whatever text General writes for it, so the test does not fix
    // that text.
    EXPECT_TRUE(std::isinf(dot.ParseDouble(dot.General(INFINITY, 15))));
    for (const char* bad : {"", ".", "1..2", "1e", "e5", "1.5x", "--1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(dot.ParseDouble(bad), FormatError);
    }
}

}  // namespace
