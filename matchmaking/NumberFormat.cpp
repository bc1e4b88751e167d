/*
 * Converts numbers to text and back with configurable separators and signs. Writing first makes
 * plain text with '-' and '.', then swaps in the format's own strings; reading undoes this, either
 * summing digits directly or rebuilding plain text for std::from_chars. The format in use is held
 * per thread, and Use swaps it and hands back the old one so a caller can restore it.
 */
#include "matchmaking/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>

namespace Pairwell {

namespace {

// Built on a thread's first call, from the global locale at that moment; a later change of the
// global locale does not reach a thread that already has its format.
NumberFormat& InUse() {
    // per thread, so that a server thread in the same process keeps its own format
    thread_local NumberFormat format = NumberFormat::FromGlobalLocale();
    return format;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// An empty prefix never matches. Otherwise an empty group separator would match without consuming
// anything, and the loop in ParseDouble would not end.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

// Messages are appended piece by piece: g++ 12 misreports "literal + std::string" (-Wrestrict).
std::string Quoted(const char* before, std::string_view text, const char* after) {
    return std::string(before).append(text).append(after);
}

[[noreturn]] void NotANumber(std::string_view text) {
    throw FormatError(Quoted("The text \"", text, "\" is not a number in the current format."));
}

std::string Localised(std::string_view plain, const NumberFormat& format) {
    std::string out;
    out.reserve(plain.size() + 2);
    for (char c : plain) {
        if (c == '-') out += format.negativeSign;
        else if (c == '.') out += format.decimalSeparator;
        else out += c;
    }
    return out;
}

void DropTrailingZeros(std::string& digits) {
    // Without a decimal point the zeros are significant: 100 must not shrink to 1. With one, 2.500
    // becomes 2.5 and 3.000 becomes 3.
    if (digits.find('.') == std::string::npos) return;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

}  // namespace

NumberFormat NumberFormat::FromGlobalLocale() {
    NumberFormat format;
    const auto& punct = std::use_facet<std::numpunct<char>>(std::locale());
    format.decimalSeparator = std::string(1, punct.decimal_point());
    format.groupSeparator = std::string(1, punct.thousands_sep());
    return format;  // the C++ locale has no negative sign of its own: "-" stands
}

// The reference is to the thread's live format, so a later Use on the same thread changes what it
// shows; copy it to keep the old values.
const NumberFormat& NumberFormat::Current() { return InUse(); }

NumberFormat NumberFormat::Use(NumberFormat format) {
    NumberFormat previous = InUse();
    InUse() = std::move(format);
    return previous;
}

std::string NumberFormat::Integer(int64_t value) const {
    // The longest int64_t text, the minimum value, takes 20 characters, so to_chars cannot run out
    // of room and its error code needs no check.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return Localised(std::string_view(digits, static_cast<size_t>(result.ptr - digits)), *this);
}

std::string NumberFormat::General(double value, int precision) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? std::string(negativeSign).append("Infinity") : "Infinity";
    // Rounding first tells the exponent of the rounded value (9.9999995 becomes 1E+01 at 7 digits).
    char scientific[48];
    std::snprintf(scientific, sizeof scientific, "%.*e", precision - 1, value);
    std::string text(scientific);
    const size_t ePos = text.find('e');
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    if (exponent > -5 && exponent < precision) {
        char fixed[400];
        // The decimals are what remains of the precision after the integer digits. 1234.5 at
        // precision 7 has exponent 3, so 3 decimals give 1234.500, trimmed to 1234.5.
        std::snprintf(fixed, sizeof fixed, "%.*f", std::max(precision - 1 - exponent, 0), value);
        std::string plain(fixed);
        DropTrailingZeros(plain);
        return Localised(plain, *this);
    }
    // The rounded digits are reused from the scientific text: 0.00001234 at precision 7 is
    // 1.234000e-05, whose mantissa trims to 1.234, giving 1.234E-05.
    std::string mantissa = text.substr(0, ePos);
    DropTrailingZeros(mantissa);
    const int magnitude = std::abs(exponent);
    std::string out = Localised(mantissa, *this);
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    if (magnitude < 10) out += '0';  // at least two exponent digits
    out += std::to_string(magnitude);
    return out;
}

// Gathers the digits as an unsigned magnitude, because the minimum int64_t has a magnitude one
// above the maximum and would not fit while still positive.
int64_t NumberFormat::ParseInt64(std::string_view text) const {
    std::string_view body = Trim(text);
    bool negative = false;
    if (StartsWith(body, negativeSign)) {
        negative = true;
        body.remove_prefix(negativeSign.size());
    } else if (StartsWith(body, "+")) {
        body.remove_prefix(1);
    }
    if (body.empty()) NotANumber(text);
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char c : body) {
        // The loop goes on after an overflow, so a stray character later in the text still yields
        // FormatError rather than OverflowError.
        if (c < '0' || c > '9') NotANumber(text);
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so the product cannot wrap. For a positive number at
        // magnitude 922337203685477580, a digit 7 just fits, while 8 lowers the quotient to
        // 922337203685477579 and sets the flag.
        if (magnitude > (limit - digit) / 10) overflow = true;
        else magnitude = magnitude * 10 + digit;
    }
    if (overflow)
        throw OverflowError(Quoted("The number \"", text, "\" is outside the 64-bit signed range."));
    // Negated while unsigned, where wrapping is defined; a magnitude of 2^63 then converts to
    // INT64_MIN.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

int32_t NumberFormat::ParseInt32(std::string_view text) const {
    int64_t value = 0;
    try {
        value = ParseInt64(text);
    } catch (const OverflowError&) {
        // Stands for any value beyond 64 bits, of either sign: it fails the range test below, so
        // the caller gets the message about 32 bits. A FormatError passes through untouched.
        value = INT64_MAX;
    }
    if (value < INT32_MIN || value > INT32_MAX)
        throw OverflowError(Quoted("The number \"", text, "\" is outside the 32-bit signed range."));
    return static_cast<int32_t>(value);
}

// Rewrites the text into the form std::from_chars reads, which ignores locales. With '.' as group
// and ',' as decimal separator, -1.234,5 becomes -1234.5.
double NumberFormat::ParseDouble(std::string_view text) const {
    std::string_view body = Trim(text);
    std::string plain;
    if (StartsWith(body, negativeSign)) {
        plain += '-';
        body.remove_prefix(negativeSign.size());
    } else if (StartsWith(body, "+")) {
        body.remove_prefix(1);
    }
    if (body == "Infinity") return plain.empty() ? INFINITY : -INFINITY;
    // A sign in plain means the negative sign was read, so a negative NaN falls through to the
    // loop and is refused at its first letter.
    if (body == "NaN" && plain.empty()) return NAN;
    bool digits = false, inFraction = false, inExponent = false;
    while (!body.empty()) {
        const char c = body.front();
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            body.remove_prefix(1);
        } else if (!inFraction && !inExponent && StartsWith(body, decimalSeparator)) {
            // Tested ahead of the group separator, so if both are the same string, its first
            // occurrence is read as the decimal point.
            plain += '.';
            inFraction = true;
            body.remove_prefix(decimalSeparator.size());
        } else if (!inFraction && !inExponent && digits && StartsWith(body, groupSeparator)) {
            // Group separators are dropped wherever they follow a digit in the integer part; group
            // sizes are not checked, so 1,2,3 reads as 123.
            body.remove_prefix(groupSeparator.size());
        } else if (!inExponent && digits && (c == 'e' || c == 'E')) {
            plain += 'e';
            inExponent = true;
            // Starts the digit check afresh for the exponent, so that 1e or 1e+ with nothing
            // behind it is refused after the loop.
            digits = false;
            body.remove_prefix(1);
            if (StartsWith(body, negativeSign)) {
                plain += '-';
                body.remove_prefix(negativeSign.size());
            } else if (StartsWith(body, "+")) {
                body.remove_prefix(1);
            }
        } else {
            NotANumber(text);
        }
    }
    if (!digits) NotANumber(text);
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        throw OverflowError(Quoted("The number \"", text, "\" is outside the double range."));
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) NotANumber(text);
    return value;
}

}  // namespace Pairwell
