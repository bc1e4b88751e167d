#pragma once
// The number format of the device's locale as the match data texts use it: numbers are written
// and read with the locale's decimal separator and negative sign, never with group separators
// on output. Injected (Use) so that tests can run several locales without installing them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Pairwell {

/// A number text that is not a number.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
/// A number text outside the range of the type it is read as.
struct OverflowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string negativeSign = "-";
    std::string groupSeparator = ",";  ///< accepted when reading floating-point numbers only

    /// The format of the C++ global locale's numpunct facet.
    static NumberFormat FromGlobalLocale();
    /// The format in use (the global locale's until Use is called).
    static const NumberFormat& Current();
    /// Replaces the format in use on this thread; returns the previous one.
    static NumberFormat Use(NumberFormat format);

    std::string Integer(int64_t value) const;
    /// The general form: rounded to `precision` significant digits, trailing zeros dropped,
    /// exponent notation ("E", sign, at least two digits) unless -5 < exponent < precision.
    /// @param precision  [Limit: 1..17] 7 for single, 15 for double precision
    std::string General(double value, int precision) const;

    /// Optional white space around, an optional leading sign; FormatError or OverflowError.
    int64_t ParseInt64(std::string_view text) const;
    int32_t ParseInt32(std::string_view text) const;
    /// Sign, digits with group separators, decimal separator and exponent; FormatError otherwise.
    double ParseDouble(std::string_view text) const;
};

}  // namespace Pairwell
