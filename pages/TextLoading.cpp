#include "TextLoading.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "FileSystem.h"
#include "UnicodeText.h"

namespace quillon {
namespace {

using Byte = unsigned char;

// Share limits of the zero-byte test, as exact fractions of the half length.
constexpr std::uint64_t kToleratedLowZeroPercent = 10;
constexpr std::uint64_t kExpectedHighZeroPercent = 70;

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = 0x0101010101010101ull;

std::uint64_t LoadWord(const Byte* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// True when the eight bytes are all 01..7F.
bool IsPlainAsciiWord(std::uint64_t word) {
    bool anyHigh = (word & kHighBits) != 0;
    bool anyZero = ((word - kLowBits) & ~word & kHighBits) != 0;
    return !anyHigh && !anyZero;
}

enum class Utf8Scan { NotUtf8, Ascii, Utf8 };

// The UTF-8 scan, byte by byte (eight ASCII bytes at a time between
// sequences).
Utf8Scan ScanUtf8(const Byte* b, std::size_t n) {
    std::size_t i = 0;
    bool onlyAscii = true;
    unsigned pending = 0;
    while (i < n) {
        if (pending == 0) {
            while (i + 8 <= n && IsPlainAsciiWord(LoadWord(b + i))) i += 8;
            if (i >= n) break;
        }
        Byte c = b[i++];
        if (c == 0) return Utf8Scan::NotUtf8;
        if (pending > 0) {
            onlyAscii = false;
            if (!IsUtf8ContinuationByte(c)) return Utf8Scan::NotUtf8;
            --pending;
        } else if (c >= 0x80) {
            if (c >= 0xC2 && c <= 0xDF) {
                pending = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                pending = 2;
            } else if (c >= 0xF0 && c <= 0xF4) {
                pending = 3;
            } else {
                return Utf8Scan::NotUtf8;
            }
        }
    }
    return onlyAscii ? Utf8Scan::Ascii : Utf8Scan::Utf8;
}

bool IsLineBreakByte(Byte c) {
    return c == 0x0A || c == 0x0D;
}

// The line-break pairs of UTF-16 text: Utf16Le, Utf16Be, or NotText when the
// test gives no answer (no pairs of either kind, or pairs of both kinds).
TextEncoding TestUtf16LineBreaks(const Byte* b, std::size_t n) {
    std::size_t little = 0;
    std::size_t big = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        Byte first = b[i];
        Byte second = b[i + 1];
        little += second == 0 && IsLineBreakByte(first);
        big += first == 0 && IsLineBreakByte(second);
        if (little > 0 && big > 0) return TextEncoding::NotText;
    }
    if (little > 0) return TextEncoding::Utf16Le;
    if (big > 0) return TextEncoding::Utf16Be;
    return TextEncoding::NotText;
}

// Returns Utf16Le or Utf16Be by the shares of zero bytes at even and odd
// offsets, else NotText or EightBit by whether any zero byte occurs.
TextEncoding TestZeroShares(const Byte* b, std::size_t n) {
    std::uint64_t even = 0;
    std::uint64_t odd = 0;
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        even += b[i] == 0;
        odd += b[i + 1] == 0;
    }
    if (i < n) even += b[i] == 0;
    // share = count / (n / 2), so share < p% exactly when 200 * count < p * n.
    std::uint64_t size = n;
    auto below = [size](std::uint64_t count, std::uint64_t percent) { return 200 * count < percent * size; };
    auto above = [size](std::uint64_t count, std::uint64_t percent) { return 200 * count > percent * size; };
    if (below(even, kToleratedLowZeroPercent) && above(odd, kExpectedHighZeroPercent)) return TextEncoding::Utf16Le;
    if (below(odd, kToleratedLowZeroPercent) && above(even, kExpectedHighZeroPercent)) return TextEncoding::Utf16Be;
    return even + odd > 0 ? TextEncoding::NotText : TextEncoding::EightBit;
}

// UTF-16 units straight from the file's bytes, in either byte order.
template <bool BigEndian>
struct UnitReader {
    static char16_t At(const Byte* b, std::size_t unit) {
        const Byte* p = b + 2 * unit;
        return BigEndian ? static_cast<char16_t>((p[0] << 8) | p[1]) : static_cast<char16_t>(p[0] | (p[1] << 8));
    }
    // Four units at `unit` are all below 0x80: the high bytes zero and the
    // low bytes 00..7F.
    static bool AreFourAscii(const Byte* b, std::size_t unit) {
        static const std::uint64_t mask = [] {
            Byte pattern[8];
            for (int k = 0; k < 8; k += 2) {
                pattern[k] = BigEndian ? 0xFF : 0x80;
                pattern[k + 1] = BigEndian ? 0x80 : 0xFF;
            }
            std::uint64_t word;
            std::memcpy(&word, pattern, sizeof word);
            return word;
        }();
        return (LoadWord(b + 2 * unit) & mask) == 0;
    }
};

// Decodes `count` units at `b` as UTF-8. A high surrogate that no low
// surrogate follows ends the text; a lone low surrogate becomes U+FFFD.
template <bool BigEndian>
std::string DecodeUtf16File(const Byte* b, std::size_t count) {
    using Reader = UnitReader<BigEndian>;
    // First pass: where the text ends and how long its UTF-8 form is.
    std::size_t length = 0;
    std::size_t end = 0;
    while (end < count) {
        if (end + 4 <= count && Reader::AreFourAscii(b, end)) {
            length += 4;
            end += 4;
            continue;
        }
        char16_t unit = Reader::At(b, end);
        if (IsHighSurrogate(unit)) {
            if (end + 1 >= count || !IsLowSurrogate(Reader::At(b, end + 1))) break;
            length += 4;
            end += 2;
        } else {
            length += Utf8LengthOf(IsLowSurrogate(unit) ? kReplacementCharacter : unit);
            ++end;
        }
    }

    std::string text;
    ReserveLargeBuffer(text, length);
    text.resize(length);
    char* out = length ? &text[0] : nullptr;
    for (std::size_t i = 0; i < end;) {
        if (i + 4 <= end && Reader::AreFourAscii(b, i)) {
            for (int k = 0; k < 4; ++k) *out++ = static_cast<char>(b[2 * (i + k) + (BigEndian ? 1 : 0)]);
            i += 4;
            continue;
        }
        char16_t unit = Reader::At(b, i);
        if (IsHighSurrogate(unit)) {
            char32_t low = Reader::At(b, i + 1);
            out += PutUtf8(CombineSurrogates(unit, low), out);
            i += 2;
        } else {
            out += PutUtf8(IsLowSurrogate(unit) ? kReplacementCharacter : unit, out);
            ++i;
        }
    }
    return text;
}

// The encoding that a byte-order mark at the front announces, or NotText.
TextEncoding TestMarks(const Byte* b, std::size_t n) {
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return TextEncoding::Utf16LeBom;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return TextEncoding::Utf16BeBom;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return TextEncoding::Utf8Bom;
    return TextEncoding::NotText;
}

// DetectTextEncoding of the `n` bytes at `b`.
TextEncoding Detect(const Byte* b, std::size_t n) {
    const TextEncoding marked = TestMarks(b, n);
    if (marked != TextEncoding::NotText) return marked;
    if (n == 0) return TextEncoding::Ascii;

    switch (ScanUtf8(b, n)) {
        case Utf8Scan::Ascii:
            return TextEncoding::Ascii;
        case Utf8Scan::Utf8:
            return TextEncoding::Utf8;
        case Utf8Scan::NotUtf8:
            break;
    }
    if (n >= 2) {
        TextEncoding byLineBreaks = TestUtf16LineBreaks(b, n);
        if (byLineBreaks != TextEncoding::NotText) return byLineBreaks;
    }
    return TestZeroShares(b, n);
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LeBom || encoding == TextEncoding::Utf16Le ||
           encoding == TextEncoding::Utf16BeBom || encoding == TextEncoding::Utf16Be;
}

// The text of a file's content of the given encoding: UTF-16 decoded, after
// which the content is released, or else the content itself.
std::string TextAsDetected(std::string& content, TextEncoding encoding) {
    if (!IsUtf16(encoding)) return std::move(content);
    const auto* b = reinterpret_cast<const Byte*>(content.data());
    const std::size_t n = content.size();
    std::string text;
    switch (encoding) {
        case TextEncoding::Utf16LeBom:
            text = DecodeUtf16File<false>(b + 2, (n - 2) / 2);
            break;
        case TextEncoding::Utf16Le:
            text = DecodeUtf16File<false>(b, n / 2);
            break;
        case TextEncoding::Utf16BeBom:
            text = DecodeUtf16File<true>(b + 2, (n - 2) / 2);
            break;
        default:
            text = DecodeUtf16File<true>(b, n / 2);
            break;
    }
    std::string().swap(content);
    return text;
}

}  // namespace

TextEncoding DetectTextEncoding(const char* bytes, std::size_t length) {
    return Detect(reinterpret_cast<const Byte*>(bytes), bytes ? length : 0);
}

std::string ReadTextFileAsUtf8(const std::u16string& path) {
    std::string content;
    ReadWholeFile(path, content);
    // Without a mark only a file holding a zero byte can be taken for
    // UTF-16, since both UTF-16 tests count zero bytes; every other file is
    // its own text, whatever its encoding.
    const bool hasZero = std::memchr(content.data(), 0, content.size()) != nullptr;
    const auto* b = reinterpret_cast<const Byte*>(content.data());
    if (!hasZero && TestMarks(b, content.size()) == TextEncoding::NotText) return content;
    return TextAsDetected(content, DetectTextEncoding(content.data(), content.size()));
}

std::string ReadTextFileAsUtf8(const std::u16string& path, TextEncoding& textEncoding) {
    std::string content;
    ReadWholeFile(path, content);
    const TextEncoding encoding = DetectTextEncoding(content.data(), content.size());
    std::string text = TextAsDetected(content, encoding);
    // The bytes of a file that is not UTF-16 are the text itself; a
    // converted text is classified anew.
    textEncoding = IsUtf16(encoding) ? DetectTextEncoding(text.data(), text.size()) : encoding;
    return text;
}

std::string EightBitToUtf8(const std::string& text) {
    const std::u16string units = DecodeAnsiText(text.data(), text.size());
    return ConvertUtf16ToUtf8(units.data(), units.size());
}

std::string Utf16ToUtf8(const std::u16string& text) {
    return ConvertUtf16ToUtf8(text.data(), text.size());
}

std::u16string Utf8ToUtf16(const std::string& text) {
    return ConvertUtf8ToUtf16(text.data(), text.size());
}

}  // namespace quillon
