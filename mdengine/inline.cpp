// Span-level parsing: a dispatch table of active characters drives the
// handlers for emphasis, code spans, links, images, autolinks, raw HTML,
// entities, escapes, line breaks, footnote references, quotes,
// superscripts and math.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace mdengine {
namespace {

// A handler looks at data[0] (the active character), may look back
// `offset` bytes, and returns how many bytes it consumed (0: none, the
// character is then copied as text).
using CharHandler = size_t (*)(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset,
                               size_t size);

// --- helpers ----------------------------------------------------------------

bool IsBlankText(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; i++)
        if (!IsSpacing(data[i])) return false;
    return true;
}

// Copies src with every backslash escape reduced to the escaped byte; a
// backslash at the very end is dropped.
void UnescapeText(hoedown_buffer* output, const hoedown_buffer* src) {
    size_t i = 0;
    while (i < src->size) {
        size_t run_start = i;
        while (i < src->size && src->data[i] != '\\') i++;
        if (i > run_start) hoedown_buffer_put(output, src->data + run_start, i - run_start);
        if (i + 1 >= src->size) break;
        hoedown_buffer_putc(output, src->data[i + 1]);
        i += 2;
    }
}

// The remembered searches of the current span, when data ends with it.
SpanScans* ScansFor(hoedown_document* doc, const uint8_t* data, size_t size) {
    SpanScans* scans = doc->scans;
    return scans && data + size == scans->end && data >= scans->begin ? scans : nullptr;
}

// --- emphasis ---------------------------------------------------------------

int RenderEmphasisSpan(hoedown_buffer* output, hoedown_document* doc, const hoedown_buffer* content, uint8_t c) {
    if ((doc->ext_flags & HOEDOWN_EXT_UNDERLINE) && c == '_')
        return doc->md.underline ? doc->md.underline(output, content, &doc->data) : 0;
    return doc->md.emphasis ? doc->md.emphasis(output, content, &doc->data) : 0;
}

// Single emphasis: closed by a `c` not preceded by spacing.
size_t ParseEmphasis1(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, uint8_t c) {
    size_t i = 0;
    if (size > 1 && data[0] == c && data[1] == c) i = 1;  // coming from a triple opener
    while (i < size) {
        size_t len = FindEmphasisChar(data + i, size - i, c, doc->scans);
        if (!len) return 0;
        i += len;
        if (i >= size) return 0;
        if (data[i] == c && !IsSpacing(data[i - 1])) {
            if ((doc->ext_flags & HOEDOWN_EXT_NO_INTRA_EMPHASIS) && i + 1 < size && IsAsciiAlnum(data[i + 1])) continue;
            hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
            ParseInline(work, doc, data, i);
            int rendered = RenderEmphasisSpan(output, doc, work, c);
            ReleaseWorkBuffer(doc, kSpanWork);
            return rendered ? i + 1 : 0;
        }
    }
    return 0;
}

// Double emphasis (or strikethrough, highlight): closed by `closer`.
size_t ParseEmphasis2(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, uint8_t c) {
    size_t i = 0;
    while (i < size) {
        size_t len = FindEmphasisChar(data + i, size - i, c, doc->scans);
        if (!len) return 0;
        i += len;
        if (i + 1 < size && data[i] == c && data[i + 1] == c && i && !IsSpacing(data[i - 1])) {
            hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
            ParseInline(work, doc, data, i);
            int rendered = 0;
            if (c == '~')
                rendered = doc->md.strikethrough ? doc->md.strikethrough(output, work, &doc->data) : 0;
            else if (c == '=')
                rendered = doc->md.highlight ? doc->md.highlight(output, work, &doc->data) : 0;
            else
                rendered = doc->md.double_emphasis ? doc->md.double_emphasis(output, work, &doc->data) : 0;
            ReleaseWorkBuffer(doc, kSpanWork);
            return rendered ? i + 2 : 0;
        }
        i++;
    }
    return 0;
}

// Triple emphasis; a closer of one or two characters hands over to the
// single or double parser, which then sees the rest of the opener.
size_t ParseEmphasis3(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, uint8_t c) {
    size_t i = 0;
    while (i < size) {
        size_t len = FindEmphasisChar(data + i, size - i, c, doc->scans);
        if (!len) return 0;
        i += len;
        if (data[i] != c || IsSpacing(data[i - 1])) continue;

        if (i + 2 < size && data[i + 1] == c && data[i + 2] == c && doc->md.triple_emphasis) {
            hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
            ParseInline(work, doc, data, i);
            int rendered = doc->md.triple_emphasis(output, work, &doc->data);
            ReleaseWorkBuffer(doc, kSpanWork);
            return rendered ? i + 3 : 0;
        } else if (i + 1 < size && data[i + 1] == c) {
            len = ParseEmphasis1(output, doc, data - 2, size + 2, c);
            return len ? len - 2 : 0;
        } else {
            len = ParseEmphasis2(output, doc, data - 1, size + 1, c);
            return len ? len - 1 : 0;
        }
    }
    return 0;
}

size_t CharEmphasis(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    uint8_t c = data[0];
    size_t ret;
    if (doc->ext_flags & HOEDOWN_EXT_NO_INTRA_EMPHASIS) {
        if (offset > 0 && !IsSpacing(data[-1]) && data[-1] != '>' && data[-1] != '(') return 0;
    }
    if (size > 2 && data[1] != c) {
        // strikethrough and highlight take two characters; no spacing after an opener
        if (c == '~' || c == '=' || IsSpacing(data[1]) ||
            (ret = ParseEmphasis1(output, doc, data + 1, size - 1, c)) == 0)
            return 0;
        return ret + 1;
    }
    if (size > 3 && data[1] == c && data[2] != c) {
        if (IsSpacing(data[2]) || (ret = ParseEmphasis2(output, doc, data + 2, size - 2, c)) == 0) return 0;
        return ret + 2;
    }
    if (size > 4 && data[1] == c && data[2] == c && data[3] != c) {
        if (c == '~' || c == '=' || IsSpacing(data[3]) ||
            (ret = ParseEmphasis3(output, doc, data + 3, size - 3, c)) == 0)
            return 0;
        return ret + 3;
    }
    return 0;
}

// --- code spans, line breaks --------------------------------------------------

// Lists the backtick runs of the span with the longest run from each on.
void ListBacktickRuns(SpanScans* scans) {
    const uint8_t* span = scans->begin;
    size_t size = static_cast<size_t>(scans->end - span);
    std::vector<uint32_t> lengths;
    for (size_t i = FindByte(span, 0, size, '`'); i < size; i = FindByte(span, i, size, '`')) {
        size_t start = i;
        while (i < size && span[i] == '`') i++;
        scans->backtick_run_end_at.push_back(static_cast<uint32_t>(i));
        lengths.push_back(static_cast<uint32_t>(i - start));
    }
    scans->longest_backtick_run_from.assign(lengths.size(), 0);
    uint32_t longest = 0;
    for (size_t k = lengths.size(); k-- > 0;)
        scans->longest_backtick_run_from[k] = longest = std::max(longest, lengths[k]);
}

// Whether some backtick run after the one ending at data + run_end is at
// least run_end long, by the span's list of runs.
bool HasLongEnoughRunAfter(const SpanScans* scans, const uint8_t* data, size_t run_end) {
    const std::vector<uint32_t>& ends = scans->backtick_run_end_at;
    uint32_t end = static_cast<uint32_t>(data + run_end - scans->begin);
    size_t next = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), end) - ends.begin());
    return next < ends.size() && scans->longest_backtick_run_from[next] >= run_end;
}

// A code span opens with a run of backticks and closes at the first later run
// at least as long (its first bytes close it).  An opener inside a run is the
// rest of that run.
size_t CharCodespan(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t, size_t size) {
    SpanScans* scans = ScansFor(doc, data, size);
    size_t end, opener_length = 0, run = 0;
    if (scans) {
        // Once an opener found no closer, the list of runs tells the others
        // whether they close before they search.
        opener_length = static_cast<size_t>(
            ScanForward(&scans->backtick_run_end, data, data + size, [](const uint8_t* p) { return *p != '`'; }) -
            data);
        if (!scans->backtick_run_end_at.empty() && !HasLongEnoughRunAfter(scans, data, opener_length)) return 0;
    } else {
        while (opener_length < size && data[opener_length] == '`') opener_length++;
    }
    for (end = opener_length; end < size && run < opener_length; end++) {
        if (data[end] == '`')
            run++;
        else
            run = 0;
    }
    if (run < opener_length && end >= size) {
        if (scans && scans->backtick_run_end_at.empty()) ListBacktickRuns(scans);
        return 0;
    }

    size_t content_begin = opener_length;
    while (content_begin < end && data[content_begin] == ' ') content_begin++;
    size_t content_end = end - opener_length;
    while (content_end > opener_length && data[content_end - 1] == ' ') content_end--;

    if (!doc->md.codespan) return 0;
    if (content_begin < content_end) {
        hoedown_buffer work = {data + content_begin, content_end - content_begin, 0, 0};
        if (!doc->md.codespan(output, &work, &doc->data)) end = 0;
    } else {
        if (!doc->md.codespan(output, nullptr, &doc->data)) end = 0;
    }
    return end;
}

size_t CharLinebreak(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t) {
    if (offset < 2 || data[-1] != ' ' || data[-2] != ' ') return 0;
    while (output->size && output->data[output->size - 1] == ' ') output->size--;
    return doc->md.linebreak(output, &doc->data) ? 1 : 0;
}

// --- escapes, entities --------------------------------------------------------

size_t ParseMath(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size,
                 const char* end, size_t delimsz, int displaymode);

size_t CharEscape(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    // the escapable characters; a zero byte counts as one of them too
    static const char kEscapable[] = "\\`*_{}[]()#+-.!:|&<>^~=\"$";
    if (size > 1) {
        if (data[1] == '\\' && (doc->ext_flags & HOEDOWN_EXT_MATH) && size > 2 && (data[2] == '(' || data[2] == '[')) {
            const char* end = (data[2] == '[') ? "\\\\]" : "\\\\)";
            size_t used = ParseMath(output, doc, data, offset, size, end, 3, data[2] == '[');
            if (used) return used;
        }
        if (data[1] != 0 && std::strchr(kEscapable, data[1]) == nullptr) return 0;
        if (doc->md.normal_text) {
            hoedown_buffer work = {data + 1, 1, 0, 0};
            doc->md.normal_text(output, &work, &doc->data);
        } else {
            hoedown_buffer_putc(output, data[1]);
        }
    } else if (size == 1) {
        hoedown_buffer_putc(output, data[0]);
    }
    return 2;
}

size_t CharEntity(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t, size_t size) {
    size_t end = 1;
    if (end < size && data[end] == '#') end++;
    while (end < size && IsAsciiAlnum(data[end])) end++;
    if (end < size && data[end] == ';')
        end++;
    else
        return 0;  // a lone '&'
    if (doc->md.entity) {
        hoedown_buffer work = {data, end, 0, 0};
        doc->md.entity(output, &work, &doc->data);
    } else {
        hoedown_buffer_put(output, data, end);
    }
    return end;
}

// --- raw HTML and <autolinks> ---------------------------------------------------

// An e-mail address up to its closing '>': [-@._a-zA-Z0-9]+ with one '@'.
size_t MailAutolinkLength(const uint8_t* data, size_t size) {
    size_t at_signs = 0;
    for (size_t i = 0; i < size; ++i) {
        if (IsAsciiAlnum(data[i])) continue;
        switch (data[i]) {
            case '@':
                at_signs++;
                break;
            case '-':
            case '.':
            case '_':
                break;
            case '>':
                return (at_signs == 1) ? i + 1 : 0;
            default:
                return 0;
        }
    }
    return 0;
}

// Length of the tag or <autolink> at data, or 0.
size_t TagLength(const uint8_t* data, size_t size, hoedown_autolink_type* autolink, SpanScans* scans) {
    size_t i, j;
    const uint8_t* end = data + size;
    if (size < 3 || data[0] != '<') return 0;

    // a comment, laxly
    if (size > 5 && data[1] == '!' && data[2] == '-' && data[3] == '-') {
        i = 5;
        if (scans) {
            i = static_cast<size_t>(
                ScanForward(&scans->comment_end, data + 5, end,
                            [](const uint8_t* p) { return p[0] == '>' && p[-1] == '-' && p[-2] == '-'; }) -
                data);
        } else {
            while (i < size && !(data[i - 2] == '-' && data[i - 1] == '-' && data[i] == '>')) i++;
        }
        i++;
        if (i <= size) return i;
    }

    // '<', an optional '/', then a letter or digit
    i = (data[1] == '/') ? 2 : 1;
    if (!IsAsciiAlnum(data[i])) return 0;

    *autolink = HOEDOWN_AUTOLINK_NONE;
    while (i < size && (IsAsciiAlnum(data[i]) || data[i] == '.' || data[i] == '+' || data[i] == '-')) i++;

    if (i > 1 && i < size && data[i] == '@') {
        if ((j = MailAutolinkLength(data + i, size - i)) != 0) {
            *autolink = HOEDOWN_AUTOLINK_EMAIL;
            return i + j;
        }
    }
    if (i > 2 && i < size && data[i] == ':') {
        *autolink = HOEDOWN_AUTOLINK_NORMAL;
        i++;
    }

    // an autolink holds no spacing and no quotes
    if (i >= size) {
        *autolink = HOEDOWN_AUTOLINK_NONE;
    } else if (*autolink) {
        j = i;
        if (scans) {
            // straight to the first stop when no backslash comes before it
            const uint8_t* stop = ScanForward(&scans->autolink_stop, data + i, end, [](const uint8_t* p) {
                return *p == '>' || *p == '\'' || *p == '"' || *p == ' ' || *p == '\n';
            });
            if (ScanForByte(&scans->backslash, data + i, end, '\\') >= stop) i = static_cast<size_t>(stop - data);
        }
        while (i < size) {
            if (data[i] == '\\')
                i += 2;
            else if (data[i] == '>' || data[i] == '\'' || data[i] == '"' || data[i] == ' ' || data[i] == '\n')
                break;
            else
                i++;
        }
        if (i >= size) return 0;
        if (i > j && data[i] == '>') return i + 1;
        *autolink = HOEDOWN_AUTOLINK_NONE;
    }

    if (scans && i < size)
        i = static_cast<size_t>(ScanForByte(&scans->tag_end, data + i, end, '>') - data);
    else
        while (i < size && data[i] != '>') i++;
    if (i >= size) return 0;
    return i + 1;
}

size_t CharLangleTag(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t, size_t size) {
    hoedown_autolink_type altype = HOEDOWN_AUTOLINK_NONE;
    size_t end = TagLength(data, size, &altype, ScansFor(doc, data, size));
    int ret = 0;
    if (end > 2) {
        if (doc->md.autolink && altype != HOEDOWN_AUTOLINK_NONE) {
            hoedown_buffer* u_link = NewWorkBuffer(doc, kSpanWork);
            hoedown_buffer work = {data + 1, end - 2, 0, 0};
            UnescapeText(u_link, &work);
            ret = doc->md.autolink(output, u_link, altype, &doc->data);
            ReleaseWorkBuffer(doc, kSpanWork);
        } else if (doc->md.raw_html) {
            hoedown_buffer work = {data, end, 0, 0};
            ret = doc->md.raw_html(output, &work, &doc->data);
        }
    }
    return ret ? end : 0;
}

// --- autolinks of the extension ----------------------------------------------------

// Takes back `rewind` bytes already copied as text.
void RewindOutput(hoedown_buffer* output, size_t rewind) {
    output->size = rewind < output->size ? output->size - rewind : 0;
}

size_t CharAutolinkWww(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    if (!doc->md.link || doc->in_link_body) return 0;
    size_t rewind = 0;
    hoedown_buffer* link = NewWorkBuffer(doc, kSpanWork);
    size_t link_len = ScanWwwAutolink(&rewind, link, data, offset, size);
    if (link_len > 0) {
        hoedown_buffer* link_url = NewWorkBuffer(doc, kSpanWork);
        hoedown_buffer_puts(link_url, "http://");
        hoedown_buffer_put(link_url, link->data, link->size);
        RewindOutput(output, rewind);
        if (doc->md.normal_text) {
            hoedown_buffer* link_text = NewWorkBuffer(doc, kSpanWork);
            doc->md.normal_text(link_text, link, &doc->data);
            doc->md.link(output, link_text, link_url, nullptr, &doc->data);
            ReleaseWorkBuffer(doc, kSpanWork);
        } else {
            doc->md.link(output, link, link_url, nullptr, &doc->data);
        }
        ReleaseWorkBuffer(doc, kSpanWork);
    }
    ReleaseWorkBuffer(doc, kSpanWork);
    return link_len;
}

using AutolinkScanner = size_t (*)(size_t*, hoedown_buffer*, const uint8_t*, size_t, size_t);

// An autolink found by `scan` around the active character: the text already
// written for the part before it is taken back, and the link rendered.
size_t RenderScannedAutolink(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size,
                             AutolinkScanner scan, hoedown_autolink_type type) {
    if (!doc->md.autolink || doc->in_link_body) return 0;
    size_t rewind = 0;
    hoedown_buffer* link = NewWorkBuffer(doc, kSpanWork);
    size_t link_len = scan(&rewind, link, data, offset, size);
    if (link_len > 0) {
        RewindOutput(output, rewind);
        doc->md.autolink(output, link, type, &doc->data);
    }
    ReleaseWorkBuffer(doc, kSpanWork);
    return link_len;
}

size_t CharAutolinkEmail(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    return RenderScannedAutolink(output, doc, data, offset, size, ScanEmailAutolink, HOEDOWN_AUTOLINK_EMAIL);
}

size_t CharAutolinkUrl(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    return RenderScannedAutolink(output, doc, data, offset, size, ScanUrlAutolink, HOEDOWN_AUTOLINK_NORMAL);
}

// --- links, images, footnote references ----------------------------------------------

// The reference name spelt by link text: each line feed becomes a blank
// unless a blank precedes it.
void ReplaceLineFeeds(hoedown_buffer* out, const uint8_t* data, size_t size) {
    size_t i = 0;
    hoedown_buffer_grow(out, size);
    for (;;) {
        size_t mark = i;
        while (i < size && data[i] != '\n') i++;
        hoedown_buffer_put(out, data + mark, i - mark);
        if (i >= size) break;
        if (!(i > 0 && data[i - 1] == ' ')) hoedown_buffer_putc(out, ' ');
        i++;
    }
}

// Hash of the reference name that the link text data[1, text_end) spells,
// as ReplaceLineFeeds and HashReferenceName would give it.  Long texts take
// it from the span's prefix hashes, so that nested brackets do not hash the
// same bytes again for every level: the byte before the text is always '[',
// so each byte of the text maps to the same name byte in the whole span as
// in the text alone.
unsigned int LinkTextNameHash(hoedown_document* doc, const uint8_t* data, size_t text_end, size_t size) {
    constexpr size_t kLongText = 256;
    SpanScans* scans = ScansFor(doc, data, size);
    if (!scans || text_end - 1 < kLongText) {
        hoedown_buffer* name = NewWorkBuffer(doc, kSpanWork);
        ReplaceLineFeeds(name, data + 1, text_end - 1);
        unsigned int hash = HashReferenceName(name->data, name->size);
        ReleaseWorkBuffer(doc, kSpanWork);
        return hash;
    }
    std::vector<uint32_t>& hashes = scans->name_hash_prefix;
    std::vector<uint32_t>& lengths = scans->name_length_prefix;
    if (hashes.empty()) {
        const uint8_t* span = scans->begin;
        size_t span_size = static_cast<size_t>(scans->end - span);
        hashes.resize(span_size + 1);
        lengths.resize(span_size + 1);
        hashes[0] = lengths[0] = 0;
        for (size_t j = 0; j < span_size; j++) {
            bool dropped = span[j] == '\n' && j > 0 && span[j - 1] == ' ';
            uint8_t c = span[j] == '\n' ? ' ' : LowerAscii(span[j]);
            hashes[j + 1] = dropped ? hashes[j] : c + hashes[j] * kReferenceHashFactor;
            lengths[j + 1] = lengths[j] + (dropped ? 0 : 1);
        }
    }
    size_t from = static_cast<size_t>(data + 1 - scans->begin),
           to = static_cast<size_t>(data + text_end - scans->begin);
    uint32_t factor = 1, base = kReferenceHashFactor;
    for (uint32_t exponent = lengths[to] - lengths[from]; exponent; exponent >>= 1, base *= base)
        if (exponent & 1) factor *= base;
    return hashes[to] - hashes[from] * factor;
}

// Where a link points: its destination and title, either of them absent.
struct LinkTarget {
    const hoedown_buffer* link = nullptr;
    const hoedown_buffer* title = nullptr;
};

// A copy of data[begin, end) in a span work buffer, or null when empty.
const hoedown_buffer* CopyToWorkBuffer(hoedown_document* doc, const uint8_t* data, size_t begin, size_t end) {
    if (end <= begin) return nullptr;
    hoedown_buffer* copy = NewWorkBuffer(doc, kSpanWork);
    hoedown_buffer_put(copy, data + begin, end - begin);
    return copy;
}

// An inline destination, data[i] just after its '(': the destination up to
// the matching ')' or to a quote after spacing, then an optional title in
// quotes, then ')'.  A destination in angle brackets loses them.  Returns
// the offset after the ')', or 0 when there is none.
size_t ReadInlineTarget(hoedown_document* doc, const uint8_t* data, size_t i, size_t size, LinkTarget* target) {
    while (i < size && IsSpacing(data[i])) i++;
    size_t link_begin = i, link_end = 0, title_begin = 0, title_end = 0;
    if (SpanScans* scans = ScansFor(doc, data, size)) {
        // with no ')' and no quote after spacing ahead, the scan below runs off the end
        const uint8_t* end = data + size;
        if (ScanForByte(&scans->close_paren, data + i, end, ')') == end &&
            ScanForward(&scans->quote_after_spacing, data + i, end,
                        [](const uint8_t* p) { return (*p == '\'' || *p == '"') && IsSpacing(p[-1]); }) == end)
            return 0;
    }
    size_t open_parens = 0;
    while (i < size) {
        if (data[i] == '\\') {
            i += 2;
        } else if (data[i] == '(' && i != 0) {
            open_parens++;
            i++;
        } else if (data[i] == ')') {
            if (open_parens == 0) break;
            open_parens--;
            i++;
        } else if (i >= 1 && IsSpacing(data[i - 1]) && (data[i] == '\'' || data[i] == '"')) {
            break;
        } else {
            i++;
        }
    }
    if (i >= size) return 0;
    link_end = i;

    if (data[i] == '\'' || data[i] == '"') {
        uint8_t quote = data[i];
        bool in_title = true;
        i++;
        title_begin = i;
        SpanScans* scans = ScansFor(doc, data, size);
        if (scans && ScanForByte(&scans->close_paren, data + i, data + size, ')') == data + size) return 0;
        while (i < size) {
            if (data[i] == '\\') {
                i += 2;
            } else if (data[i] == quote) {
                in_title = false;
                i++;
            } else if (data[i] == ')' && !in_title) {
                break;
            } else {
                i++;
            }
        }
        if (i >= size) return 0;
        title_end = i - 1;
        while (title_end > title_begin && IsSpacing(data[title_end])) title_end--;
        if (data[title_end] != '\'' && data[title_end] != '"') {
            // no closing quote: it was all destination
            title_begin = title_end = 0;
            link_end = i;
        }
    }

    while (link_end > link_begin && IsSpacing(data[link_end - 1])) link_end--;
    if (link_end > link_begin && data[link_begin] == '<' && data[link_end - 1] == '>') {
        link_begin++;
        link_end--;
    }
    target->link = CopyToWorkBuffer(doc, data, link_begin, link_end);
    target->title = CopyToWorkBuffer(doc, data, title_begin, title_end);
    return i + 1;
}

// A reference after the link text, data[i] just after its '[': the name up to
// the next ']', or the link text itself when that name is empty.  Returns the
// offset after the ']', or 0 when there is none or no such reference.
size_t ReadReferenceTarget(hoedown_document* doc, const uint8_t* data, size_t text_end, size_t i, size_t size,
                           LinkTarget* target) {
    size_t name_begin = i;
    while (i < size && data[i] != ']') i++;
    if (i >= size) return 0;
    const LinkReference* reference = doc->ref_by_hash.empty() ? nullptr
                                     : name_begin == i
                                         ? FindLinkReferenceByHash(doc, LinkTextNameHash(doc, data, text_end, size))
                                         : FindLinkReference(doc, data + name_begin, i - name_begin);
    if (!reference) return 0;
    target->link = reference->link;
    target->title = reference->title;
    return i + 1;
}

// A shortcut reference: the link text names the reference.
bool ReadShortcutTarget(hoedown_document* doc, const uint8_t* data, size_t text_end, size_t size, LinkTarget* target) {
    const LinkReference* reference =
        doc->ref_by_hash.empty() ? nullptr : FindLinkReferenceByHash(doc, LinkTextNameHash(doc, data, text_end, size));
    if (!reference) return false;
    target->link = reference->link;
    target->title = reference->title;
    return true;
}

// A footnote reference [^name] to a defined note not referenced before: the
// note takes the next number.
int RenderFootnoteReference(hoedown_buffer* output, hoedown_document* doc, const uint8_t* data, size_t text_end) {
    if (text_end < 3) return 0;
    Footnote* note = FindFootnote(doc, data + 2, text_end - 2);
    if (!note || note->used) return 0;
    doc->footnotes_used.push_back(note);
    note->used = true;
    note->number = static_cast<unsigned int>(doc->footnotes_used.size());
    return doc->md.footnote_ref(output, note->number, &doc->data);
}

// The link or image itself: the image's alt text is kept raw, a link's text
// is parsed (without autolinks), and the destination loses its escapes.
int RenderLinkOrImage(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t text_end, bool is_image,
                      const LinkTarget& target) {
    hoedown_buffer* content = nullptr;
    if (text_end > 1) {
        content = NewWorkBuffer(doc, kSpanWork);
        if (is_image) {
            hoedown_buffer_put(content, data + 1, text_end - 1);
        } else {
            doc->in_link_body = 1;
            ParseInline(content, doc, data + 1, text_end - 1);
            doc->in_link_body = 0;
        }
    }
    hoedown_buffer* unescaped_link = nullptr;
    if (target.link) {
        unescaped_link = NewWorkBuffer(doc, kSpanWork);
        UnescapeText(unescaped_link, target.link);
    }
    if (is_image) {
        if (output->size && output->data[output->size - 1] == '!') output->size -= 1;
        return doc->md.image(output, unescaped_link, target.title, content, &doc->data);
    }
    return doc->md.link(output, content, unescaped_link, target.title, &doc->data);
}

// '[' opens a link text (an image after an unescaped '!', a footnote
// reference with "^" inside) closed by the next ']' outside code spans and
// nested links.  After the text, spacing and then an inline destination in
// parentheses, a reference name in brackets, or nothing (a shortcut).
size_t CharLink(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    const bool is_image = offset && data[-1] == '!' && !IsEscaped(data - offset, offset - 1);
    const bool is_footnote = (doc->ext_flags & HOEDOWN_EXT_FOOTNOTES) && size > 1 && data[1] == '^';
    if ((is_footnote && !doc->md.footnote_ref) || (is_image && !doc->md.image) ||
        (!is_image && !is_footnote && !doc->md.link))
        return 0;

    size_t text_end = 1 + FindEmphasisChar(data + 1, size - 1, ']', doc->scans);
    if (text_end >= size || data[text_end] != ']') return 0;
    size_t i = text_end + 1;

    // work buffers taken from here on are given back on every way out
    const size_t work_in_use = doc->work[kSpanWork].in_use;
    int rendered = 0;
    if (is_footnote) {
        rendered = RenderFootnoteReference(output, doc, data, text_end);
    } else {
        while (i < size && IsSpacing(data[i])) i++;
        LinkTarget target;
        if (i < size && data[i] == '(')
            i = ReadInlineTarget(doc, data, i + 1, size, &target);
        else if (i < size && data[i] == '[')
            i = ReadReferenceTarget(doc, data, text_end, i + 1, size, &target);
        else
            i = ReadShortcutTarget(doc, data, text_end, size, &target) ? text_end + 1 : 0;
        if (i) rendered = RenderLinkOrImage(output, doc, data, text_end, is_image, target);
    }
    doc->work[kSpanWork].in_use = work_in_use;
    return rendered ? i : 0;
}

// --- superscript, quote, math ------------------------------------------------

size_t CharSuperscript(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t, size_t size) {
    size_t sup_start, sup_len;
    if (!doc->md.superscript || size < 2) return 0;
    if (data[1] == '(') {
        sup_start = 2;
        sup_len = FindEmphasisChar(data + 2, size - 2, ')', ScansFor(doc, data, size)) + 2;
        if (sup_len == size) return 0;
    } else {
        sup_start = sup_len = 1;
        while (sup_len < size && !IsSpacing(data[sup_len])) sup_len++;
    }
    if (sup_len - sup_start == 0) return (sup_start == 2) ? 3 : 0;

    hoedown_buffer* sup = NewWorkBuffer(doc, kSpanWork);
    ParseInline(sup, doc, data + sup_start, sup_len - sup_start);
    doc->md.superscript(output, sup, &doc->data);
    ReleaseWorkBuffer(doc, kSpanWork);
    return (sup_start == 2) ? sup_len + 1 : sup_len;
}

size_t CharQuote(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t, size_t size) {
    size_t end, opener_length = 0, i;
    if (!doc->md.quote) return 0;
    SpanScans* scans = ScansFor(doc, data, size);
    if (scans)
        opener_length = static_cast<size_t>(
            ScanForward(&scans->quote_run, data, data + size, [](const uint8_t* p) { return *p != '"'; }) - data);
    else
        while (opener_length < size && data[opener_length] == '"') opener_length++;

    end = opener_length;
    for (;;) {
        i = end;
        end += FindEmphasisChar(data + end, size - end, '"', scans);
        if (end == i) return 0;  // no closing delimiter
        i = end;
        while (end < size && data[end] == '"' && end - i < opener_length) end++;
        if (end - i >= opener_length) break;
    }

    size_t content_begin = opener_length;
    while (content_begin < end && data[content_begin] == ' ') content_begin++;
    size_t content_end = end - opener_length;
    while (content_end > opener_length && data[content_end - 1] == ' ') content_end--;

    if (content_begin < content_end) {
        hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
        ParseInline(work, doc, data + content_begin, content_end - content_begin);
        if (!doc->md.quote(output, work, &doc->data)) end = 0;
        ReleaseWorkBuffer(doc, kSpanWork);
    } else {
        if (!doc->md.quote(output, nullptr, &doc->data)) end = 0;
    }
    return end;
}

size_t ParseMath(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size,
                 const char* end, size_t delimsz, int displaymode) {
    size_t i = delimsz;
    if (!doc->md.math) return 0;
    for (;;) {
        while (i < size && data[i] != static_cast<uint8_t>(end[0])) i++;
        if (i >= size) return 0;
        if (!IsEscaped(data, i) && !(i + delimsz > size) && std::memcmp(data + i, end, delimsz) == 0) break;
        i++;
    }
    hoedown_buffer text = {data + delimsz, i - delimsz, 0, 0};
    i += delimsz;
    // $$ is display math when it stands alone, unless delimiters are explicit
    if (delimsz == 2 && !(doc->ext_flags & HOEDOWN_EXT_MATH_EXPLICIT))
        displaymode = IsBlankText(data - offset, offset) && IsBlankText(data + i, size - i);
    if (doc->md.math(output, &text, displaymode, &doc->data)) return i;
    return 0;
}

size_t CharMath(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t offset, size_t size) {
    if (size > 1 && data[1] == '$') return ParseMath(output, doc, data, offset, size, "$$", 2, 1);
    if (doc->ext_flags & HOEDOWN_EXT_MATH_EXPLICIT) return ParseMath(output, doc, data, offset, size, "$", 1, 0);
    return 0;
}

const CharHandler kHandlers[kActiveCharCount] = {
    nullptr,    CharEmphasis,    CharCodespan,      CharLinebreak,   CharLink,        CharLangleTag, CharEscape,
    CharEntity, CharAutolinkUrl, CharAutolinkEmail, CharAutolinkWww, CharSuperscript, CharQuote,     CharMath,
};

}  // namespace

bool IsEscaped(const uint8_t* data, size_t loc) {
    size_t i = loc;
    while (i >= 1 && data[i - 1] == '\\') i--;
    return (loc - i) % 2;
}

namespace {

// The slot of the remembered searches for closer c, or -1.
int EmphasisSlot(uint8_t c) {
    switch (c) {
        case '*':
            return 0;
        case '_':
            return 1;
        case '~':
            return 2;
        case '=':
            return 3;
        case ']':
            return 4;
        case ')':
            return 5;
        case '"':
            return 6;
        default:
            return -1;
    }
}

// Steps from data[i] to the next `closer` (']' or ')'), noting in *fallback_at the
// first `c` before it unless one is noted already.
size_t SkipToCloser(SpanScans* scans, const uint8_t* data, size_t i, size_t size, uint8_t closer, uint8_t c, int slot,
                    size_t* fallback_at) {
    const uint8_t* end = data + size;
    const uint8_t* stop =
        ScanForByte(closer == ']' ? &scans->close_bracket : &scans->close_paren, data + i, end, closer);
    if (!*fallback_at && c != closer) {
        ForwardScan* next = closer == ']' ? &scans->next_closer[slot] : &scans->next_closer_after[slot];
        const uint8_t* first = ScanForByte(next, data + i, end, c);
        if (first < stop) *fallback_at = static_cast<size_t>(first - data);
    }
    return static_cast<size_t>(stop - data);
}

}  // namespace

size_t FindEmphasisChar(const uint8_t* data, size_t size, uint8_t c, SpanScans* scans) {
    // The outcome of the search from a position its main loop reaches does
    // not depend on where the search began, as long as no backslash run
    // reaches back over that position; long searches leave their outcome
    // there for later ones.
    constexpr size_t kRememberAfter = 8;
    int slot = EmphasisSlot(c);
    if (!scans || slot < 0 || data + size != scans->end || data < scans->begin) scans = nullptr;
    const size_t base = scans ? static_cast<size_t>(data - scans->begin) : 0;
    if (scans) scans->visited->clear();
    size_t result = 0;

    size_t i = 0;
    while (i < size) {
        if (scans) {
            i = static_cast<size_t>(ScanForward(&scans->emphasis_stop[slot], data + i, data + size,
                                                [c](const uint8_t* p) { return *p == c || *p == '[' || *p == '`'; }) -
                                    data);
        } else {
            while (i < size && data[i] != c && data[i] != '[' && data[i] != '`') i++;
        }
        if (i == size) break;
        if (scans && (base + i == 0 || scans->begin[base + i - 1] != '\\')) {
            if (scans->outcomes) {
                auto known = scans->outcomes->find(uint64_t(slot) << 32 | (base + i));
                if (known != scans->outcomes->end()) {
                    result = known->second ? known->second - 1 - base : 0;
                    break;
                }
            }
            scans->visited->push_back(static_cast<uint32_t>(base + i));
        }
        if (IsEscaped(data, i)) {
            i++;
            continue;
        }
        if (data[i] == c) {
            result = i;
            break;
        }

        if (data[i] == '`') {
            // skip a code span; if it never closes, settle for a `c` inside it
            size_t opener_length = 0, closing_run, fallback_at = 0;
            while (i < size && data[i] == '`') {
                i++;
                opener_length++;
            }
            if (i >= size) break;
            closing_run = 0;
            while (i < size && closing_run < opener_length) {
                if (!fallback_at && data[i] == c) fallback_at = i;
                if (data[i] == '`')
                    closing_run++;
                else
                    closing_run = 0;
                i++;
            }
            if (closing_run < opener_length && i >= size) {
                result = fallback_at;
                break;
            }
        } else if (data[i] == '[') {
            // skip a link, the same way
            size_t fallback_at = 0;
            uint8_t closer;
            i++;
            if (scans) {
                i = SkipToCloser(scans, data, i, size, ']', c, slot, &fallback_at);
            } else {
                while (i < size && data[i] != ']') {
                    if (!fallback_at && data[i] == c) fallback_at = i;
                    i++;
                }
            }
            i++;
            while (i < size && IsSpacing(data[i])) i++;
            if (i >= size) {
                result = fallback_at;
                break;
            }
            switch (data[i]) {
                case '[':
                    closer = ']';
                    break;
                case '(':
                    closer = ')';
                    break;
                default:
                    if (fallback_at) {
                        result = fallback_at;
                        goto done;
                    }
                    continue;
            }
            i++;
            if (scans) {
                i = SkipToCloser(scans, data, i, size, closer, c, slot, &fallback_at);
            } else {
                while (i < size && data[i] != closer) {
                    if (!fallback_at && data[i] == c) fallback_at = i;
                    i++;
                }
            }
            if (i >= size) {
                result = fallback_at;
                break;
            }
            i++;
        }
    }
done:
    if (scans && scans->visited->size() > kRememberAfter) {
        if (!scans->outcomes) scans->outcomes.reset(new std::unordered_map<uint64_t, uint32_t>);
        const uint32_t outcome = result ? static_cast<uint32_t>(base + result + 1) : 0;
        for (uint32_t k : *scans->visited) scans->outcomes->emplace(uint64_t(slot) << 32 | k, outcome);
    }
    return result;
}

void SetActiveChars(hoedown_document* doc) {
    uint8_t* active = doc->active_char;
    std::memset(active, 0, 256);
    const unsigned int ext = doc->ext_flags;
    if (doc->md.emphasis || doc->md.double_emphasis || doc->md.triple_emphasis) {
        active['*'] = kCharEmphasis;
        active['_'] = kCharEmphasis;
        if (ext & HOEDOWN_EXT_STRIKETHROUGH) active['~'] = kCharEmphasis;
        if (ext & HOEDOWN_EXT_HIGHLIGHT) active['='] = kCharEmphasis;
    }
    if (doc->md.codespan) active['`'] = kCharCodespan;
    if (doc->md.linebreak) active['\n'] = kCharLinebreak;
    if (doc->md.image || doc->md.link || doc->md.footnotes || doc->md.footnote_ref) active['['] = kCharLink;
    active['<'] = kCharLangle;
    active['\\'] = kCharEscape;
    active['&'] = kCharEntity;
    if (ext & HOEDOWN_EXT_AUTOLINK) {
        active[':'] = kCharAutolinkUrl;
        active['@'] = kCharAutolinkEmail;
        active['w'] = kCharAutolinkWww;
    }
    if (ext & HOEDOWN_EXT_SUPERSCRIPT) active['^'] = kCharSuperscript;
    if (ext & HOEDOWN_EXT_QUOTE) active['"'] = kCharQuote;
    if (ext & HOEDOWN_EXT_MATH) active['$'] = kCharMath;
}

void ParseInline(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    if (CurrentNesting(doc) > doc->max_nesting) return;
    const uint8_t* active = doc->active_char;
    size_t i = 0, end = 0, consumed = 0;

    SpanScans scans;
    scans.begin = data;
    scans.end = data + size;
    scans.visited = &doc->visited_positions;
    SpanScans* outer_scans = doc->scans;
    doc->scans = doc->remember_scans && size < 0xFFFFFFFFu ? &scans : nullptr;

    while (i < size) {
        // copy the run of inactive characters
        while (end < size && active[data[end]] == 0) end++;
        if (end > i) {
            if (doc->md.normal_text) {
                hoedown_buffer work = {data + i, end - i, 0, 0};
                doc->md.normal_text(output, &work, &doc->data);
            } else {
                hoedown_buffer_put(output, data + i, end - i);
            }
        }
        if (end >= size) break;
        i = end;

        end = kHandlers[active[data[end]]](output, doc, data + i, i - consumed, size - i);
        if (!end) {
            end = i + 1;
        } else {
            i += end;
            end = i;
            consumed = i;
        }
    }

    doc->scans = outer_scans;
}

}  // namespace mdengine
