#include "TextLoading.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsContinuationByte(Byte c) {
    return (c & 0xC0) == 0x80;
}

// The scan byte by byte from `i`, at the start of a sequence.
Utf8Scan ScanUtf8From(const Byte* b, std::size_t n, std::size_t i, bool onlyAscii) {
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
            if (!IsContinuationByte(c)) return Utf8Scan::NotUtf8;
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

// The UTF-8 scan over whole 16-byte blocks, resumable: the data can be
// handed over as it grows (a file while it is read), each call going on
// with the blocks completed since the last, and the verdict is the same as
// for the data handed over at once.
struct Utf8BlockScan {
    std::size_t checked = 0;  // bytes checked so far, a multiple of 16
    bool failed = false;      // a checked block is not UTF-8
#if defined(__SSE2__)
    // The lead-byte marks of the last block checked, and whether any
    // continuation byte occurred.
    __m128i previous1 = _mm_setzero_si128();
    __m128i previous2 = _mm_setzero_si128();
    __m128i previous3 = _mm_setzero_si128();
    __m128i continuations = _mm_setzero_si128();
#endif
};

#if defined(__SSE2__)
// Checks the whole blocks of the first `n` bytes that `scan` has not yet
// checked, sixteen bytes at a time: a byte must be a continuation byte
// exactly when a lead byte one, two or three places before announces one
// there; zero, C0, C1 and F5..FF never occur.
void ContinueUtf8Scan(const Byte* b, std::size_t n, Utf8BlockScan& scan) {
    if (scan.failed) return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i signBit = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i topTwoBits = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i c0OrC1Mask = _mm_set1_epi8(static_cast<char>(0xFE));
    // Unsigned "at least X" as a signed compare of the bytes with their top bit flipped.
    const __m128i leadOf1 = _mm_set1_epi8(0xC0 - 0x80 - 1);
    const __m128i leadOf2 = _mm_set1_epi8(0xE0 - 0x80 - 1);
    const __m128i leadOf3 = _mm_set1_epi8(0xF0 - 0x80 - 1);
    const __m128i beyondF4 = _mm_set1_epi8(0xF5 - 0x80 - 1);
    __m128i previous1 = scan.previous1;
    __m128i previous2 = scan.previous2;
    __m128i previous3 = scan.previous3;
    __m128i continuations = scan.continuations;
    std::size_t i = scan.checked;
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i flipped = _mm_xor_si128(v, signBit);
        __m128i isContinuation = _mm_cmpeq_epi8(_mm_and_si128(v, topTwoBits), signBit);
        __m128i leads1 = _mm_cmpgt_epi8(flipped, leadOf1);
        __m128i leads2 = _mm_cmpgt_epi8(flipped, leadOf2);
        __m128i leads3 = _mm_cmpgt_epi8(flipped, leadOf3);
        __m128i required = _mm_or_si128(_mm_or_si128(_mm_slli_si128(leads1, 1), _mm_srli_si128(previous1, 15)),
                                        _mm_or_si128(_mm_slli_si128(leads2, 2), _mm_srli_si128(previous2, 14)));
        required = _mm_or_si128(required, _mm_or_si128(_mm_slli_si128(leads3, 3), _mm_srli_si128(previous3, 13)));
        __m128i invalid = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpgt_epi8(flipped, beyondF4));
        invalid = _mm_or_si128(invalid, _mm_cmpeq_epi8(_mm_and_si128(v, c0OrC1Mask), topTwoBits));
        invalid = _mm_or_si128(invalid, _mm_xor_si128(required, isContinuation));
        if (_mm_movemask_epi8(invalid) != 0) {
            scan.failed = true;
            return;
        }
        continuations = _mm_or_si128(continuations, isContinuation);
        previous1 = leads1;
        previous2 = leads2;
        previous3 = leads3;
    }
    scan.checked = i;
    scan.previous1 = previous1;
    scan.previous2 = previous2;
    scan.previous3 = previous3;
    scan.continuations = continuations;
}

bool SawContinuation(const Utf8BlockScan& scan) {
    return _mm_movemask_epi8(scan.continuations) != 0;
}
#else
// Without the block scan everything is left to the byte walk.
void ContinueUtf8Scan(const Byte*, std::size_t, Utf8BlockScan&) {}
bool SawContinuation(const Utf8BlockScan&) {
    return false;
}
#endif

// The verdict on all `n` bytes, after `scan` has checked the whole blocks it
// was given (any number of them, in one call or several).
Utf8Scan FinishUtf8Scan(const Byte* b, std::size_t n, Utf8BlockScan& scan) {
    ContinueUtf8Scan(b, n, scan);
    if (scan.failed) return Utf8Scan::NotUtf8;
    const std::size_t checked = scan.checked;
    const bool sawContinuation = SawContinuation(scan);
    if (checked == n && checked > 0) return sawContinuation ? Utf8Scan::Utf8 : Utf8Scan::Ascii;
    // Go on byte by byte from the start of the sequence that holds the last
    // checked byte, so that its continuation bytes after the blocks are
    // checked too; a sequence cut by the end of the data is accepted.
    std::size_t restart = 0;
    if (checked > 0) {
        restart = checked - 1;
        while (restart > 0 && restart + 3 >= checked && IsContinuationByte(b[restart])) --restart;
    }
    return ScanUtf8From(b, n, restart, !sawContinuation);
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

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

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
            out += PutUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00), out);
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

// DetectTextEncoding of the `n` bytes at `b`, whose whole blocks `scan` may
// already have checked in part.
TextEncoding DetectAfterScan(const Byte* b, std::size_t n, Utf8BlockScan& scan) {
    const TextEncoding marked = TestMarks(b, n);
    if (marked != TextEncoding::NotText) return marked;
    if (n == 0) return TextEncoding::Ascii;

    switch (FinishUtf8Scan(b, n, scan)) {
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
    Utf8BlockScan scan;
    return DetectAfterScan(reinterpret_cast<const Byte*>(bytes), bytes ? length : 0, scan);
}

std::string ReadTextFileAsUtf8(const std::u16string& path) {
    // Without a mark only a file holding a zero byte can be taken for
    // UTF-16, since both UTF-16 tests count zero bytes; so a search for one
    // in each piece as it is read is all that most files need.
    bool sawZero = false;
    std::size_t searched = 0;
    std::string content;
    ReadWholeFile(path, content, [&sawZero, &searched](const std::string& sofar) {
        if (!sawZero) sawZero = std::memchr(sofar.data() + searched, 0, sofar.size() - searched) != nullptr;
        searched = sofar.size();
    });
    const auto* b = reinterpret_cast<const Byte*>(content.data());
    if (!sawZero && TestMarks(b, content.size()) == TextEncoding::NotText) return content;
    return TextAsDetected(content, DetectTextEncoding(content.data(), content.size()));
}

std::string ReadTextFileAsUtf8(const std::u16string& path, TextEncoding& textEncoding) {
    // The UTF-8 scan runs on each piece of the file as soon as it is read,
    // while it is still in the cache, rather than on all of it afterwards.
    Utf8BlockScan scan;
    std::string content;
    ReadWholeFile(path, content, [&scan](const std::string& sofar) {
        const auto* b = reinterpret_cast<const Byte*>(sofar.data());
        if (TestMarks(b, sofar.size()) == TextEncoding::NotText) ContinueUtf8Scan(b, sofar.size(), scan);
    });
    const TextEncoding encoding = DetectAfterScan(reinterpret_cast<const Byte*>(content.data()), content.size(), scan);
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
