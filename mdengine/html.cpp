// The HTML renderer: one callback per Markdown construct, each appending the
// element's markup around the already rendered content.
//
// Block callbacks start on a fresh line (a '\n' first whenever the output is
// not empty) and end with one.  Text reaches the output through the HTML
// escaper, link targets through the href escaper.
#include <cstdlib>
#include <cstring>

#include "hoedown.h"
#include "html_internal.h"

namespace mdengine {

// Writes a signed integer in decimal by filling a small stack array from the end backwards. The
// magnitude is taken in unsigned arithmetic, so even the most negative long long negates without
// signed overflow, and its 19 digits plus the sign fit in the 24 bytes. The do-while writes a
// single "0" for zero. For example, -45 gives magnitude 45; the digits '5' and '4' go in from the
// back, then '-', and "-45" is appended.
void PutDecimal(hoedown_buffer* output, long long value) {
    uint8_t digits[24];
    size_t start = sizeof digits;
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[--start] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) digits[--start] = '-';
    hoedown_buffer_put(output, digits + start, sizeof digits - start);
}

hoedown_html_renderer_state* NewRendererState(hoedown_html_flags flags, int nesting_level) {
    // hoedown_calloc zeroes every field, so header_count starts at 0 (ids begin at toc_0), and
    // link_attributes and opaque start out null.
    auto* state = static_cast<hoedown_html_renderer_state*>(hoedown_calloc(1, sizeof(hoedown_html_renderer_state)));
    state->flags = flags;
    state->toc_data.nesting_level = nesting_level;
    return state;
}

namespace {

bool UseXhtml(const hoedown_renderer_data* data) {
    return (RendererState(data)->flags & HOEDOWN_HTML_USE_XHTML) != 0;
}

// Always non-secure mode: '/' is left as it is in text, attributes and code.
inline void EscapeHtml(hoedown_buffer* output, const uint8_t* data, size_t size) {
    hoedown_escape_html(output, data, size, 0);
}

// White space as the C locale knows it, the same on every platform.
inline bool IsAsciiSpace(uint8_t c) {
    // Covers space plus '\t', '\n', '\v', '\f' and '\r'.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Leaves a blank line between blocks: each block ends with '\n', so this extra '\n' gives
// "</p>\n\n<p>". It writes nothing at the start of an empty output.
inline void StartBlock(hoedown_buffer* output) {
    if (output->size) hoedown_buffer_putc(output, '\n');
}

// Wraps non-empty content in an inline element; empty content leaves the span
// to the parser, which then emits its source text.
template <size_t OpenN, size_t CloseN>
int WrapSpan(hoedown_buffer* output, const hoedown_buffer* content, const char (&open)[OpenN],
             const char (&close)[CloseN]) {
    // Returning 0 here relies on the renderer contract in hoedown.h: the parser then writes the
    // span's source text instead.
    if (!content || !content->size) return 0;
    PutLiteral(output, open);
    hoedown_buffer_put(output, content->data, content->size);
    PutLiteral(output, close);
    return 1;
}

// Closes the opening tag of a link: with a link_attributes hook the hook
// writes its attributes after the href.
void CloseAnchorTag(hoedown_buffer* output, const hoedown_buffer* link, const hoedown_renderer_data* data) {
    hoedown_html_renderer_state* state = RendererState(data);
    // The hook's output lands between the closing quote of href and the '>', so it writes straight
    // into the open tag.
    if (state->link_attributes) {
        hoedown_buffer_putc(output, '"');
        state->link_attributes(output, link, data);
        hoedown_buffer_putc(output, '>');
    } else {
        PutLiteral(output, "\">");
    }
}

// ---- block level ----------------------------------------------------------

void RenderBlockcode(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_buffer* lang,
                     const hoedown_renderer_data*) {
    StartBlock(output);
    // Any non-null lang, even one of size 0, produces the class attribute. The language name goes
    // through the HTML escaper, not the href escaper.
    if (lang) {
        PutLiteral(output, "<pre><code class=\"language-");
        EscapeHtml(output, lang->data, lang->size);
        PutLiteral(output, "\">");
    } else {
        PutLiteral(output, "<pre><code>");
    }
    if (text) EscapeHtml(output, text->data, text->size);
    PutLiteral(output, "</code></pre>\n");
}

void RenderBlockquote(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    StartBlock(output);
    PutLiteral(output, "<blockquote>\n");
    PutBuffer(output, content);
    PutLiteral(output, "</blockquote>\n");
}

void RenderHeader(hoedown_buffer* output, const hoedown_buffer* content, int level, const hoedown_renderer_data* data) {
    hoedown_html_renderer_state* state = RendererState(data);
    StartBlock(output);
    PutLiteral(output, "<h");
    PutDecimal(output, level);
    // Only headers at or above the nesting depth get an id and use up a number. With nesting_level
    // 2, the headers h1, h3, h2 get toc_0, no id, and toc_1. A nesting_level of 0 gives no ids.
    if (level <= state->toc_data.nesting_level) {
        PutLiteral(output, " id=\"toc_");
        PutDecimal(output, state->toc_data.header_count++);
        hoedown_buffer_putc(output, '"');
    }
    hoedown_buffer_putc(output, '>');
    PutBuffer(output, content);
    PutLiteral(output, "</h");
    PutDecimal(output, level);
    PutLiteral(output, ">\n");
}

void RenderHrule(hoedown_buffer* output, const hoedown_renderer_data* data) {
    StartBlock(output);
    if (UseXhtml(data)) {
        PutLiteral(output, "<hr/>\n");
    } else {
        PutLiteral(output, "<hr>\n");
    }
}

void RenderList(hoedown_buffer* output, const hoedown_buffer* content, hoedown_list_flags flags,
                const hoedown_renderer_data*) {
    // HOEDOWN_LI_BLOCK is not looked at; only the ordered bit picks the tag.
    bool ordered = (flags & HOEDOWN_LIST_ORDERED) != 0;
    StartBlock(output);
    if (ordered) {
        PutLiteral(output, "<ol>\n");
    } else {
        PutLiteral(output, "<ul>\n");
    }
    PutBuffer(output, content);
    if (ordered) {
        PutLiteral(output, "</ol>\n");
    } else {
        PutLiteral(output, "</ul>\n");
    }
}

void RenderListitem(hoedown_buffer* output, const hoedown_buffer* content, hoedown_list_flags,
                    const hoedown_renderer_data*) {
    // List items do not call StartBlock, so the first item follows "<ul>\n" directly.
    PutLiteral(output, "<li>");
    if (content) {
        // Trailing newlines are trimmed so the closing tag sits on the content's last line.
        // "<p>x</p>\n" becomes "<li><p>x</p></li>\n". Null content gives "<li></li>\n".
        size_t size = content->size;
        while (size && content->data[size - 1] == '\n') --size;
        if (size) hoedown_buffer_put(output, content->data, size);
    }
    PutLiteral(output, "</li>\n");
}

int RenderLinebreak(hoedown_buffer* output, const hoedown_renderer_data* data) {
    if (UseXhtml(data)) {
        PutLiteral(output, "<br/>\n");
    } else {
        PutLiteral(output, "<br>\n");
    }
    // Always 1, so the parser never falls back to the source text for a break. RenderParagraph
    // also calls this directly for hard wraps.
    return 1;
}

void RenderParagraph(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data) {
    // The separator goes out before the emptiness checks, so an empty or all-white-space paragraph
    // still adds one '\n' to a non-empty output.
    StartBlock(output);
    if (!content || !content->size) return;
    const uint8_t* text = content->data;
    size_t size = content->size;
    size_t i = 0;
    while (i < size && IsAsciiSpace(text[i])) ++i;
    // Leading white space is skipped. Trailing white space is kept, except what hard wrap drops.
    if (i == size) return;

    PutLiteral(output, "<p>");
    if (RendererState(data)->flags & HOEDOWN_HTML_HARD_WRAP) {
        // Every line break inside the paragraph becomes <br>; a newline that
        // ends the paragraph (or precedes its last byte) does not.
        while (i < size) {
            size_t line = i;
            const void* nl = std::memchr(text + i, '\n', size - i);
            // The newline byte itself is never copied: the break writes its own "<br>\n". For
            // "a\nb\n" (size 4) the first newline is at 1, so "a" is written and a break follows.
            // The second is at 3 ≥ size-1, so after "b" the loop ends, giving "<p>a<br>\nb</p>\n".
            i = nl ? static_cast<size_t>(static_cast<const uint8_t*>(nl) - text) : size;
            if (i > line) hoedown_buffer_put(output, text + line, i - line);
            if (i >= size - 1) break;
            RenderLinebreak(output, data);
            ++i;
        }
    } else {
        hoedown_buffer_put(output, text + i, size - i);
    }
    PutLiteral(output, "</p>\n");
}

void RenderTable(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    StartBlock(output);
    PutLiteral(output, "<table>\n");
    PutBuffer(output, content);
    PutLiteral(output, "</table>\n");
}

void RenderTableHeader(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    StartBlock(output);
    PutLiteral(output, "<thead>\n");
    PutBuffer(output, content);
    PutLiteral(output, "</thead>\n");
}

void RenderTableBody(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    StartBlock(output);
    PutLiteral(output, "<tbody>\n");
    PutBuffer(output, content);
    PutLiteral(output, "</tbody>\n");
}

void RenderTableRow(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    // Rows and cells do not call StartBlock; they rely on the preceding markup ending in '\n'.
    PutLiteral(output, "<tr>\n");
    PutBuffer(output, content);
    PutLiteral(output, "</tr>\n");
}

void RenderTableCell(hoedown_buffer* output, const hoedown_buffer* content, hoedown_table_flags flags,
                     const hoedown_renderer_data*) {
    bool header = (flags & HOEDOWN_TABLE_HEADER) != 0;
    if (header) {
        PutLiteral(output, "<th");
    } else {
        PutLiteral(output, "<td");
    }
    // The mask keeps the two low bits. CENTER is both bits at once, so it has to be compared as a
    // whole value, and 0 means no style attribute.
    switch (flags & HOEDOWN_TABLE_ALIGNMASK) {
        case HOEDOWN_TABLE_ALIGN_CENTER:
            PutLiteral(output, " style=\"text-align: center\">");
            break;
        case HOEDOWN_TABLE_ALIGN_LEFT:
            PutLiteral(output, " style=\"text-align: left\">");
            break;
        case HOEDOWN_TABLE_ALIGN_RIGHT:
            PutLiteral(output, " style=\"text-align: right\">");
            break;
        default:
            PutLiteral(output, ">");
            break;
    }
    PutBuffer(output, content);
    if (header) {
        PutLiteral(output, "</th>\n");
    } else {
        PutLiteral(output, "</td>\n");
    }
}

void RenderFootnotes(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data) {
    StartBlock(output);
    PutLiteral(output, "<div class=\"footnotes\">\n");
    if (UseXhtml(data)) {
        PutLiteral(output, "<hr/>\n");
    } else {
        PutLiteral(output, "<hr>\n");
    }
    // The trailing "\n</ol>" follows the content. Each definition begins with its own '\n' instead
    // of using StartBlock.
    PutLiteral(output, "<ol>\n");
    PutBuffer(output, content);
    PutLiteral(output, "\n</ol>\n</div>\n");
}

// Where the back link of a footnote goes: before the first "</p>" of its
// content, or nowhere when the content has none.  The scan steps over every
// byte it has compared: a "</p>" that starts on a byte already consumed by a
// partial match (as in "<</p>") does not count.
size_t FindFirstParagraphEnd(const hoedown_buffer* content) {
    if (!content) return SIZE_MAX;
    const uint8_t* text = content->data;
    size_t i = 0;
    // The i+3 bound keeps all four reads in range, even though i moves forward with each compare.
    // For "<p>x</p>\n" the result is 4, the offset of the '<' of "</p>".
    while (i + 3 < content->size) {
        if (text[i++] != '<') continue;
        if (text[i++] != '/') continue;
        if (text[i++] != 'p') continue;
        if (text[i] != '>') continue;
        // The three increments put i on the '>', so i-3 is the start of "</p>".
        return i - 3;
    }
    return SIZE_MAX;
}

void RenderFootnoteDef(hoedown_buffer* output, const hoedown_buffer* content, unsigned int num,
                       const hoedown_renderer_data*) {
    size_t anchor = FindFirstParagraphEnd(content);
    PutLiteral(output, "\n<li id=\"fn");
    PutDecimal(output, num);
    PutLiteral(output, "\">\n");
    // The back link is written just before the first "</p>", so it sits inside that paragraph. For
    // num 2 and "<p>x</p>\n" the item holds "<p>x&nbsp;<a href=\"#fnref2\"
    // rev=\"footnote\">&#8617;</a></p>\n". Offset 0 means "</p>" starts the content, so nothing
    // comes before the link.
    if (anchor != SIZE_MAX) {
        if (anchor) hoedown_buffer_put(output, content->data, anchor);
        PutLiteral(output, "&nbsp;<a href=\"#fnref");
        PutDecimal(output, num);
        PutLiteral(output, "\" rev=\"footnote\">&#8617;</a>");
        hoedown_buffer_put(output, content->data + anchor, content->size - anchor);
    } else {
        PutBuffer(output, content);
    }
    PutLiteral(output, "</li>\n");
}

// Block HTML is copied as it stands, without the blank lines around it.
void RenderBlockhtml(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data*) {
    if (!text) return;
    size_t end = text->size;
    while (end > 0 && text->data[end - 1] == '\n') --end;
    size_t begin = 0;
    while (begin < end && text->data[begin] == '\n') ++begin;
    // Text made only of newlines writes nothing at all, not even the block separator.
    if (begin >= end) return;
    StartBlock(output);
    hoedown_buffer_put(output, text->data + begin, end - begin);
    hoedown_buffer_putc(output, '\n');
}

// ---- span level -----------------------------------------------------------

int RenderAutolink(hoedown_buffer* output, const hoedown_buffer* link, hoedown_autolink_type type,
                   const hoedown_renderer_data* data) {
    if (!link || !link->size) return 0;
    PutLiteral(output, "<a href=\"");
    // For e-mail autolinks the scheme is added only inside href. The link_attributes hook still
    // receives the link without it.
    if (type == HOEDOWN_AUTOLINK_EMAIL) PutLiteral(output, "mailto:");
    hoedown_escape_href(output, link->data, link->size);
    CloseAnchorTag(output, link, data);
    // A written-out "mailto:" address shows without its scheme.
    if (link->size >= 7 && std::memcmp(link->data, "mailto:", 7) == 0) {
        // Seven is the length of "mailto:". The visible text goes through the HTML escaper, while
        // the href went through the href escaper.
        EscapeHtml(output, link->data + 7, link->size - 7);
    } else {
        EscapeHtml(output, link->data, link->size);
    }
    PutLiteral(output, "</a>");
    return 1;
}

int RenderImage(hoedown_buffer* output, const hoedown_buffer* link, const hoedown_buffer* title,
                const hoedown_buffer* alt, const hoedown_renderer_data* data) {
    // An empty target makes the parser emit the source text. The alt attribute is always written,
    // possibly empty, while title appears only when non-empty.
    if (!link || !link->size) return 0;
    PutLiteral(output, "<img src=\"");
    hoedown_escape_href(output, link->data, link->size);
    PutLiteral(output, "\" alt=\"");
    if (alt && alt->size) EscapeHtml(output, alt->data, alt->size);
    if (title && title->size) {
        PutLiteral(output, "\" title=\"");
        EscapeHtml(output, title->data, title->size);
    }
    if (UseXhtml(data)) {
        PutLiteral(output, "\"/>");
    } else {
        PutLiteral(output, "\">");
    }
    return 1;
}

int RenderLink(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_buffer* link,
               const hoedown_buffer* title, const hoedown_renderer_data* data) {
    // Unlike images, a link with a null or empty target still renders, as href="", and always
    // returns 1.
    PutLiteral(output, "<a href=\"");
    if (link && link->size) hoedown_escape_href(output, link->data, link->size);
    if (title && title->size) {
        PutLiteral(output, "\" title=\"");
        EscapeHtml(output, title->data, title->size);
    }
    CloseAnchorTag(output, link, data);
    PutBuffer(output, content);
    PutLiteral(output, "</a>");
    return 1;
}

int RenderFootnoteRef(hoedown_buffer* output, unsigned int num, const hoedown_renderer_data*) {
    // These ids and targets pair with RenderFootnoteDef: the reference has id fnrefN and points to
    // #fnN, and the definition's item has id fnN with a back link to #fnrefN.
    PutLiteral(output, "<sup id=\"fnref");
    PutDecimal(output, num);
    PutLiteral(output, "\"><a href=\"#fn");
    PutDecimal(output, num);
    PutLiteral(output, "\" rel=\"footnote\">");
    PutDecimal(output, num);
    PutLiteral(output, "</a></sup>");
    return 1;
}

int RenderMath(hoedown_buffer* output, const hoedown_buffer* text, int displaymode, const hoedown_renderer_data*) {
    // Display math gets \[ \] and inline math gets \( \). The content is escaped but otherwise
    // left for client-side math rendering. Null text leaves just the delimiters.
    if (displaymode) {
        PutLiteral(output, "\\[");
    } else {
        PutLiteral(output, "\\(");
    }
    if (text) EscapeHtml(output, text->data, text->size);
    if (displaymode) {
        PutLiteral(output, "\\]");
    } else {
        PutLiteral(output, "\\)");
    }
    return 1;
}

// Inline HTML: escaped under ESCAPE (which wins over SKIP_HTML), dropped
// under SKIP_HTML, copied otherwise.
int RenderRawHtml(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data) {
    hoedown_html_flags flags = RendererState(data)->flags;
    // Returning 1 with null text means nothing at all is emitted, not even the source.
    if (!text) return 1;
    if (flags & HOEDOWN_HTML_ESCAPE) {
        EscapeHtml(output, text->data, text->size);
    } else if (!(flags & HOEDOWN_HTML_SKIP_HTML)) {
        PutBuffer(output, text);
    }
    return 1;
}

}  // namespace

// Unlike WrapSpan, an empty or null code span still yields "<code></code>" and counts as rendered.
int RenderCodespan(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data*) {
    PutLiteral(output, "<code>");
    if (text) EscapeHtml(output, text->data, text->size);
    PutLiteral(output, "</code>");
    return 1;
}

int RenderDoubleEmphasis(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<strong>", "</strong>");
}

int RenderEmphasis(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<em>", "</em>");
}

int RenderUnderline(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<u>", "</u>");
}

int RenderHighlight(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<mark>", "</mark>");
}

int RenderQuote(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<q>", "</q>");
}

int RenderTripleEmphasis(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<strong><em>", "</em></strong>");
}

int RenderStrikethrough(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<del>", "</del>");
}

int RenderSuperscript(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
    return WrapSpan(output, content, "<sup>", "</sup>");
}

void RenderNormalText(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data*) {
    if (text) EscapeHtml(output, text->data, text->size);
}

// These callbacks have external linkage, so other translation units can install the same span and
// text behaviour. Only the ten fields below are set; every other field keeps its value.
void SetSharedSpanCallbacks(hoedown_renderer& r) {
    r.codespan = RenderCodespan;
    r.double_emphasis = RenderDoubleEmphasis;
    r.emphasis = RenderEmphasis;
    r.underline = RenderUnderline;
    r.highlight = RenderHighlight;
    r.quote = RenderQuote;
    r.triple_emphasis = RenderTripleEmphasis;
    r.strikethrough = RenderStrikethrough;
    r.superscript = RenderSuperscript;
    r.normal_text = RenderNormalText;
}

namespace {

hoedown_renderer BuildHtmlCallbacks() {
    // Value-initialisation leaves entity, doc_header, doc_footer and opaque null. Per hoedown.h,
    // entities are therefore copied unchanged and no document header or footer is written.
    hoedown_renderer r{};
    r.blockcode = RenderBlockcode;
    r.blockquote = RenderBlockquote;
    r.header = RenderHeader;
    r.hrule = RenderHrule;
    r.list = RenderList;
    r.listitem = RenderListitem;
    r.paragraph = RenderParagraph;
    r.table = RenderTable;
    r.table_header = RenderTableHeader;
    r.table_body = RenderTableBody;
    r.table_row = RenderTableRow;
    r.table_cell = RenderTableCell;
    r.footnotes = RenderFootnotes;
    r.footnote_def = RenderFootnoteDef;
    r.blockhtml = RenderBlockhtml;

    SetSharedSpanCallbacks(r);
    r.autolink = RenderAutolink;
    r.image = RenderImage;
    r.linebreak = RenderLinebreak;
    r.link = RenderLink;
    r.footnote_ref = RenderFootnoteRef;
    r.math = RenderMath;
    r.raw_html = RenderRawHtml;
    return r;
}

}  // namespace
}  // namespace mdengine

extern "C" {

hoedown_html_tag hoedown_html_is_tag(const uint8_t* data, size_t size, const char* tagname) {
    // Needs at least "<" plus two bytes. The name is compared byte for byte, so case matters.
    if (!data || !tagname || size < 3 || data[0] != '<') return HOEDOWN_HTML_TAG_NONE;
    size_t i = 1;
    bool closing = false;
    if (data[i] == '/') {
        closing = true;
        ++i;
    }
    for (; i < size && *tagname; ++i, ++tagname) {
        if (data[i] != static_cast<uint8_t>(*tagname)) return HOEDOWN_HTML_TAG_NONE;
    }
    // The tag name must be followed by white space or '>'. That keeps "<pre>" from matching "p",
    // and "</p" at the very end of the data gives NONE.
    if (i == size) return HOEDOWN_HTML_TAG_NONE;
    if (mdengine::IsAsciiSpace(data[i]) || data[i] == '>')
        return closing ? HOEDOWN_HTML_TAG_CLOSE : HOEDOWN_HTML_TAG_OPEN;
    return HOEDOWN_HTML_TAG_NONE;
}

hoedown_renderer* hoedown_html_renderer_new(hoedown_html_flags render_flags, int nesting_level) {
    // Built once, on the first call; C++ makes this initialisation thread-safe. Each renderer gets
    // its own copy, so clearing blockhtml below changes only that renderer.
    static const hoedown_renderer kCallbacks = mdengine::BuildHtmlCallbacks();
    auto* renderer = static_cast<hoedown_renderer*>(hoedown_malloc(sizeof(hoedown_renderer)));
    *renderer = kCallbacks;
    // Without a block HTML callback the parser does not take HTML blocks as
    // such: their tags then pass through raw_html, which escapes or skips them.
    if (render_flags & (HOEDOWN_HTML_SKIP_HTML | HOEDOWN_HTML_ESCAPE)) renderer->blockhtml = nullptr;
    // Each renderer owns its own state, so header numbering is not shared between renderers.
    renderer->opaque = mdengine::NewRendererState(render_flags, nesting_level);
    return renderer;
}

void hoedown_html_renderer_free(hoedown_renderer* renderer) {
    // The state and the renderer are both released here. Documents that borrow this renderer must
    // be freed before this call, since hoedown.h requires the renderer to outlive them.
    if (!renderer) return;
    std::free(renderer->opaque);
    std::free(renderer);
}

}  // extern "C"
