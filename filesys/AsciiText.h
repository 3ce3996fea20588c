// Byte rules of ASCII text: the six white-space bytes, letter case, and
// decimal numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillon {

// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// "A" to "Z" as "a" to "z"; every other byte or unit as it is.
template <typename Unit>
constexpr Unit LowerAscii(Unit c) {
    return c >= Unit('A') && c <= Unit('Z') ? static_cast<Unit>(c - Unit('A') + Unit('a')) : c;
}

// The decimal number at the front of a text: white space (IsAsciiSpace), an
// optional "+" or "-", then digits.
struct DecimalPrefix {
    bool hasDigits = false;
    // The value of the digits with its sign, held within [-2^31 - 1, 2^31 + 1]:
    // a magnitude beyond 2^31 reads as 2^31 + 1, so that long digit runs
    // cannot wrap and still lie outside the signed 32-bit range.
    std::int64_t value = 0;
    std::size_t end = 0;  // the position just behind the digits (or behind the sign)
};

constexpr DecimalPrefix ReadDecimalPrefix(std::string_view text) {
    constexpr std::int64_t kSaturated = (std::int64_t{1} << 31) + 1;
    DecimalPrefix number;
    std::size_t at = 0;
    while (at < text.size() && IsAsciiSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number.hasDigits = true;
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > kSaturated) magnitude = kSaturated;
    }
    number.value = negative ? -magnitude : magnitude;
    number.end = at;
    return number;
}

// Whether a number lies in the signed 32-bit range.
constexpr bool FitsInt32(std::int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace quillon
