// HTML and URL escaping for the renderers.
//
// Both escapers copy runs of bytes that need no change in one block and look
// each byte up in a 256-entry table, so plain text costs one table load per
// byte and one buffer append per run; where SSE2 is there, the HTML escaper
// looks for the end of a run sixteen bytes at a time.
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "hoedown.h"

namespace mdengine {
namespace {

// Replacement texts of the HTML escaper; index 0 means "copy as it is".
enum HtmlEscapeKind : uint8_t { HtmlKeep, HtmlQuot, HtmlAmp, HtmlApos, HtmlSlash, HtmlLt, HtmlGt };

struct Replacement {
    const char* text;
    size_t size;
};

constexpr Replacement kHtmlReplacements[] = {
    {"", 0}, {"&quot;", 6}, {"&amp;", 5}, {"&#39;", 5}, {"&#47;", 5}, {"&lt;", 4}, {"&gt;", 4},
};

// The escaper's table; '/' is replaced only in secure mode, elsewhere it
// stays in the run like any plain byte.
constexpr std::array<uint8_t, 256> BuildHtmlEscapeTable(bool secure) {
    std::array<uint8_t, 256> table{};
    table['"'] = HtmlQuot;
    table['&'] = HtmlAmp;
    table['\''] = HtmlApos;
    if (secure) table['/'] = HtmlSlash;
    table['<'] = HtmlLt;
    table['>'] = HtmlGt;
    return table;
}

constexpr std::array<uint8_t, 256> kHtmlEscapeTable = BuildHtmlEscapeTable(false);
constexpr std::array<uint8_t, 256> kSecureHtmlEscapeTable = BuildHtmlEscapeTable(true);

// Offset of the first byte at or after data[i] that `table` replaces, or
// size when there is none.
size_t FindHtmlEscape(const std::array<uint8_t, 256>& table, bool secure, const uint8_t* data, size_t i, size_t size) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: '&' and '\'' differ only in the lowest bit,
    // '<' and '>' only in the second lowest.  The last bytes of a text of at
    // least sixteen are looked at as its last sixteen, those before `i`
    // dropped from the result.
    const __m128i amp_or_apos = _mm_set1_epi8('\''), low_bit = _mm_set1_epi8(1);
    const __m128i lt_or_gt = _mm_set1_epi8('>'), second_bit = _mm_set1_epi8(2);
    const __m128i quot = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8(secure ? '/' : '"');
    auto escapes_among_16 = [&](const uint8_t* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, low_bit), amp_or_apos),
                                                       _mm_cmpeq_epi8(_mm_or_si128(bytes, second_bit), lt_or_gt)),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, quot), _mm_cmpeq_epi8(bytes, slash)));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    if (size >= 16) {
        for (; i + 16 <= size; i += 16) {
            const unsigned mask = escapes_among_16(data + i);
            if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
        }
        if (i >= size) return size;
        const size_t last = size - 16;
        const unsigned mask = escapes_among_16(data + last) >> (i - last);
        return mask ? i + static_cast<size_t>(__builtin_ctz(mask)) : size;
    }
#else
    (void)secure;
#endif
    while (i < size && table[data[i]] == HtmlKeep) ++i;
    return i;
}

// Bytes that stand in an href as they are: letters, digits and the URL
// punctuation that carries meaning in a link.  Everything else is written as
// %XX, except '&' and '\'' which become HTML entities.
constexpr std::array<uint8_t, 256> BuildHrefSafeTable() {
    std::array<uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[c] = 1;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = 1;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = 1;
    const char* punctuation = "!#$%()*+,-./:;=?@_";
    for (const char* p = punctuation; *p; ++p) table[static_cast<uint8_t>(*p)] = 1;
    return table;
}

constexpr std::array<uint8_t, 256> kHrefSafeTable = BuildHrefSafeTable();

// Appends a run of bytes; skips the call for empty runs.
inline void AppendRun(hoedown_buffer* output, const uint8_t* data, size_t size) {
    if (size) hoedown_buffer_put(output, data, size);
}

void EscapeHtml(hoedown_buffer* output, const uint8_t* data, size_t size, bool secure) {
    const std::array<uint8_t, 256>& table = secure ? kSecureHtmlEscapeTable : kHtmlEscapeTable;
    size_t i = 0;
    // Reserve the plain size up front: most text has few or no escapes.
    if (output->size + size > output->asize) hoedown_buffer_grow(output, output->size + size);
    while (i < size) {
        size_t mark = i;
        i = FindHtmlEscape(table, secure, data, i, size);
        AppendRun(output, data + mark, i - mark);
        if (i >= size) break;
        const Replacement& r = kHtmlReplacements[table[data[i]]];
        hoedown_buffer_put(output, reinterpret_cast<const uint8_t*>(r.text), r.size);
        ++i;
    }
}

void EscapeHref(hoedown_buffer* output, const uint8_t* data, size_t size) {
    static const char kHexDigits[] = "0123456789ABCDEF";
    size_t i = 0;
    if (output->size + size > output->asize) hoedown_buffer_grow(output, output->size + size);
    while (i < size) {
        size_t mark = i;
        while (i < size && kHrefSafeTable[data[i]]) ++i;
        AppendRun(output, data + mark, i - mark);
        if (i >= size) break;
        uint8_t c = data[i];
        if (c == '&') {
            hoedown_buffer_put(output, reinterpret_cast<const uint8_t*>("&amp;"), 5);
        } else if (c == '\'') {
            hoedown_buffer_put(output, reinterpret_cast<const uint8_t*>("&#x27;"), 6);
        } else {
            uint8_t hex[3] = {'%', static_cast<uint8_t>(kHexDigits[c >> 4]), static_cast<uint8_t>(kHexDigits[c & 0xF])};
            hoedown_buffer_put(output, hex, 3);
        }
        ++i;
    }
}

}  // namespace
}  // namespace mdengine

extern "C" {

void hoedown_escape_html(hoedown_buffer* output, const uint8_t* data, size_t size, int secure) {
    if (!output || !data) return;
    mdengine::EscapeHtml(output, data, size, secure != 0);
}

void hoedown_escape_href(hoedown_buffer* output, const uint8_t* data, size_t size) {
    if (!output || !data) return;
    mdengine::EscapeHref(output, data, size);
}

}  // extern "C"
