// HTML and URL escaping for the renderers.
//
// Both escapers copy runs of bytes that need no change in one block and look
// each byte up in a 256-entry table, so plain text costs one table load per
// byte and one buffer append per run.
#include <array>
#include <cstring>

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

constexpr std::array<uint8_t, 256> BuildHtmlEscapeTable() {
    std::array<uint8_t, 256> table{};
    table['"'] = HtmlQuot;
    table['&'] = HtmlAmp;
    table['\''] = HtmlApos;
    table['/'] = HtmlSlash;
    table['<'] = HtmlLt;
    table['>'] = HtmlGt;
    return table;
}

constexpr std::array<uint8_t, 256> kHtmlEscapeTable = BuildHtmlEscapeTable();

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
    size_t i = 0;
    // Reserve the plain size up front: most text has few or no escapes.
    if (output->size + size > output->asize) hoedown_buffer_grow(output, output->size + size);
    while (i < size) {
        size_t mark = i;
        while (i < size && kHtmlEscapeTable[data[i]] == HtmlKeep) ++i;
        AppendRun(output, data + mark, i - mark);
        if (i >= size) break;
        uint8_t kind = kHtmlEscapeTable[data[i]];
        if (kind == HtmlSlash && !secure) {
            hoedown_buffer_putc(output, '/');
        } else {
            const Replacement& r = kHtmlReplacements[kind];
            hoedown_buffer_put(output, reinterpret_cast<const uint8_t*>(r.text), r.size);
        }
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
