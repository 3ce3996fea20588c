#include "UnicodeText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {
namespace {

// The scalar value starting at unit `i`, and how many units it takes (1 or
// 2). An unpaired surrogate reads as U+FFFD.
char32_t ScalarAt(const char16_t* units, std::size_t count, std::size_t i, std::size_t& taken) {
    char32_t unit = units[i];
    taken = 1;
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
        taken = 2;
        return CombineSurrogates(unit, units[i + 1]);
    }
    return kReplacementCharacter;
}

// The accepted range of the second byte after a lead byte; the later
// continuation bytes always lie in 80..BF.
struct LeadRule {
    unsigned char continuations;  // 0 for a byte that starts no sequence
    unsigned char secondLow;
    unsigned char secondHigh;
};

LeadRule RuleForLead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
    if (lead == 0xE0) return {2, 0xA0, 0xBF};
    if (lead == 0xED) return {2, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
    if (lead == 0xF0) return {3, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
    if (lead == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

// The scalar value of the sequence whose lead byte (80 or above) is at `i`,
// with `next` set behind it; U+FFFD, with `complete` false, for a byte that
// starts no sequence or for a sequence cut short, which is replaced as a
// whole (its maximal valid prefix), the byte that broke it starting the next.
inline char32_t ReadUtf8Sequence(const unsigned char* in, std::size_t count, std::size_t i, std::size_t& next,
                                 bool& complete) {
    const unsigned char lead = in[i];
    const LeadRule rule = RuleForLead(lead);
    next = i + 1;
    complete = false;
    if (rule.continuations == 0) return kReplacementCharacter;
    char32_t codePoint = lead & (0x3F >> rule.continuations);
    for (unsigned k = 0; k < rule.continuations; ++k, ++next) {
        unsigned char low = k == 0 ? rule.secondLow : 0x80;
        unsigned char high = k == 0 ? rule.secondHigh : 0xBF;
        if (next >= count || in[next] < low || in[next] > high) return kReplacementCharacter;
        codePoint = (codePoint << 6) | (in[next] & 0x3F);
    }
    complete = true;
    return codePoint;
}

void PutUtf16(char32_t codePoint, char16_t*& out) {
    if (codePoint < 0x10000) {
        *out++ = static_cast<char16_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

}  // namespace

std::string ConvertUtf16ToUtf8(const char16_t* units, std::size_t count) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < count;) {
        if (units[i] < 0x80) {
            ++length;
            ++i;
            continue;
        }
        std::size_t taken = 0;
        length += Utf8LengthOf(ScalarAt(units, count, i, taken));
        i += taken;
    }
    std::string result(length, '\0');
    char* out = &result[0];
    for (std::size_t i = 0; i < count;) {
        if (units[i] < 0x80) {
            *out++ = static_cast<char>(units[i++]);
            continue;
        }
        std::size_t taken = 0;
        out += PutUtf8(ScalarAt(units, count, i, taken), out);
        i += taken;
    }
    return result;
}

char16_t* PutUtf8AsUtf16(const char* bytes, std::size_t count, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < count) {
        unsigned char lead = in[i];
        if (lead < 0x80) {
#if defined(__SSE2__)
            // ASCII sixteen bytes at a time, each byte widened to its unit:
            // a whole block, or the bytes before the first that is not ASCII.
            if (i + 16 <= count) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                const int high = _mm_movemask_epi8(v);
                if (high == 0) {
                    const __m128i zero = _mm_setzero_si128();
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
                    out += 16;
                    i += 16;
                    continue;
                }
                for (int k = __builtin_ctz(static_cast<unsigned>(high)); k > 0; --k) *out++ = in[i++];
                continue;
            }
#endif
            *out++ = in[i];
            ++i;
            continue;
        }
        std::size_t next = 0;
        bool complete = false;
        PutUtf16(ReadUtf8Sequence(in, count, i, next, complete), out);
        i = next;
    }
    return out;
}

Utf8Measure MeasureUtf8(const char* bytes, std::size_t count) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    Utf8Measure measure;
    std::size_t i = 0;
    while (i < count) {
        if (in[i] < 0x80) {
#if defined(__SSE2__)
            // ASCII sixteen bytes at a time: a whole block, or the bytes
            // before the first that is not ASCII.
            if (i + 16 <= count) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                const int high = _mm_movemask_epi8(v);
                const std::size_t ascii =
                    high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
                measure.utf16Units += ascii;
                i += ascii;
                continue;
            }
#endif
            ++measure.utf16Units;
            ++i;
            continue;
        }
        std::size_t next = 0;
        bool complete = false;
        const char32_t codePoint = ReadUtf8Sequence(in, count, i, next, complete);
        measure.utf16Units += codePoint < 0x10000 ? 1 : 2;
        measure.valid = measure.valid && complete;
        i = next;
    }
    return measure;
}

std::u16string ConvertUtf8ToUtf16(const char* bytes, std::size_t count) {
    // Every byte gives at most one unit (a four-byte sequence gives two).
    std::u16string result(count, u'\0');
    char16_t* begin = count ? &result[0] : nullptr;
    result.resize(static_cast<std::size_t>(PutUtf8AsUtf16(bytes, count, begin) - begin));
    return result;
}

std::u16string ConvertWindows1252ToUtf16(const char* bytes, std::size_t count) {
    static constexpr char16_t kHighControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return text;
}

}  // namespace quillon
