// UTF-8 <-> UTF-16 conversion, one implementation for every platform. It
// behaves like the Windows converters with the UTF-8 code page and no flags:
// each unpaired surrogate, and each maximal invalid subpart of a UTF-8
// sequence, becomes U+FFFD. Zero units and bytes are converted like any other.
#pragma once

#include <cstddef>
#include <string>

namespace quillon {

constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The scalar value of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// A byte 80..BF, which continues a UTF-8 sequence rather than starting one.
constexpr bool IsUtf8ContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Number of UTF-8 bytes of a scalar value (1 to 4).
inline std::size_t Utf8LengthOf(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 form of a scalar value at `out`; returns the bytes written.
inline std::size_t PutUtf8(char32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

std::string ConvertUtf16ToUtf8(const char16_t* units, std::size_t count);
std::u16string ConvertUtf8ToUtf16(const char* bytes, std::size_t count);
// Converts `count` bytes into units written from `out` on, which must have
// room for `count` units; returns the end of what it wrote. Converting a text
// in pieces gives the same units as converting it whole as long as no piece
// after the first starts with a continuation byte (80..BF).
char16_t* PutUtf8AsUtf16(const char* bytes, std::size_t count, char16_t* out);

// What UTF-8 bytes become in UTF-16, found without converting them: the
// number of units ConvertUtf8ToUtf16 gives, and whether every sequence is
// valid (none becomes U+FFFD), in which case converting the units back to
// UTF-8 gives the bytes unchanged.
struct Utf8Measure {
    std::size_t utf16Units = 0;
    bool valid = true;
};
Utf8Measure MeasureUtf8(const char* bytes, std::size_t count);

// Windows-1252 to UTF-16: 80..9F as that code page has them, its five
// unassigned bytes (81, 8D, 8F, 90, 9D) as the control characters of the
// same number, as the Windows converter does; every other byte is Latin-1.
std::u16string ConvertWindows1252ToUtf16(const char* bytes, std::size_t count);

}  // namespace quillon
