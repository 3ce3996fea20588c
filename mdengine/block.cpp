// Block-level parsing: paragraphs, headers, rules, quotes, code, lists,
// HTML blocks, tables and the footnotes section.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace mdengine {
namespace {

// --- HTML block tags --------------------------------------------------------

const char* const kBlockTags[] = {
    "p",   "dl",  "h1",   "h2",   "h3",    "h4",    "h5",     "h6",     "ol",     "ul",       "del",      "div",
    "ins", "pre", "form", "math", "style", "table", "figure", "iframe", "script", "fieldset", "noscript", "blockquote",
};

}  // namespace

const char* FindBlockTag(const uint8_t* name, size_t size) {
    if (size == 0 || size > 10) return nullptr;
    const uint8_t first = LowerAscii(name[0]);
    for (const char* tag : kBlockTags) {
        if (static_cast<uint8_t>(tag[0]) != first || std::strlen(tag) != size) continue;
        size_t i = 0;
        while (i < size && LowerAscii(name[i]) == static_cast<uint8_t>(tag[i])) i++;
        if (i == size) return tag;
    }
    return nullptr;
}

namespace {

// --- line predicates --------------------------------------------------------

bool IsAtxHeader(const hoedown_document* doc, const uint8_t* data, size_t size) {
    if (data[0] != '#') return false;
    if (doc->ext_flags & HOEDOWN_EXT_SPACE_HEADERS) {
        size_t level = 0;
        while (level < size && level < 6 && data[level] == '#') level++;
        if (level < size && data[level] != ' ') return false;
    }
    return true;
}

// 1 for a line of '=', 2 for a line of '-' (trailing blanks allowed), else 0.
int SetextLevel(const uint8_t* data, size_t size) {
    size_t i = 0;
    if (size == 0) return 0;
    if (data[0] == '=' || data[0] == '-') {
        uint8_t c = data[0];
        for (i = 1; i < size && data[i] == c; i++) {
        }
        while (i < size && data[i] == ' ') i++;
        if (i >= size || data[i] == '\n') return c == '=' ? 1 : 2;
    }
    return 0;
}

int NextLineSetextLevel(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t i = LineEndAfter(data, 0, size);
    if (i >= size) return 0;
    return SetextLevel(data + i, size - i);
}

size_t QuotePrefix(const uint8_t* data, size_t size) {
    size_t i = LeadingBlanks(data, size);
    if (i < size && data[i] == '>') {
        if (i + 1 < size && data[i + 1] == ' ') return i + 2;
        return i + 1;
    }
    return 0;
}

size_t CodePrefix(const uint8_t* data, size_t size) {
    if (size > 3 && data[0] == ' ' && data[1] == ' ' && data[2] == ' ' && data[3] == ' ') return 4;
    return 0;
}

size_t OrderedItemPrefix(const uint8_t* data, size_t size) {
    size_t i = LeadingBlanks(data, size);
    if (i >= size || data[i] < '0' || data[i] > '9') return 0;
    while (i < size && data[i] >= '0' && data[i] <= '9') i++;
    if (i + 1 >= size || data[i] != '.' || data[i + 1] != ' ') return 0;
    if (NextLineSetextLevel(data + i, size - i)) return 0;
    return i + 2;
}

size_t UnorderedItemPrefix(const uint8_t* data, size_t size) {
    size_t i = LeadingBlanks(data, size);
    if (i + 1 >= size || (data[i] != '*' && data[i] != '+' && data[i] != '-') || data[i + 1] != ' ') return 0;
    if (NextLineSetextLevel(data + i, size - i)) return 0;
    return i + 2;
}

bool IsHorizontalRule(const uint8_t* data, size_t size) {
    size_t i = 0, n = 0;
    if (size < 3) return false;
    i = LeadingBlanks(data, size);
    if (i + 2 >= size || (data[i] != '*' && data[i] != '-' && data[i] != '_')) return false;
    uint8_t c = data[i];
    while (i < size && data[i] != '\n') {
        if (data[i] == c)
            n++;
        else if (data[i] != ' ')
            return false;
        i++;
    }
    return n >= 3;
}

// A fence line: up to three blanks, then three or more '`' or '~'.  Returns
// the offset after the fence, with its width and character.
size_t CodeFence(const uint8_t* data, size_t size, size_t* width, uint8_t* fence_char) {
    size_t i = 0, n = 1;
    if (size < 3) return 0;
    i = LeadingBlanks(data, size);
    if (i + 2 >= size) return 0;
    uint8_t c = data[i];
    if (c != '~' && c != '`') return 0;
    while (++i < size && data[i] == c) ++n;
    if (n < 3) return 0;
    if (width) *width = n;
    if (fence_char) *fence_char = c;
    return i;
}

// The opening fence line, with the info word as language; a line that holds
// the fence sequence again later reads as a code span, not a fence.
size_t OpeningFence(const uint8_t* data, size_t size, hoedown_buffer* lang, size_t* width, uint8_t* fence_char) {
    size_t fence_size = CodeFence(data, size, width, fence_char);
    if (fence_size == 0) return 0;
    size_t i = fence_size;
    while (i < size && IsSpacing(data[i])) i++;
    size_t lang_start = i;
    while (i < size && !IsSpacing(data[i])) i++;
    lang->data = const_cast<uint8_t*>(data + lang_start);
    lang->size = i - lang_start;

    i = lang_start + 2;
    while (i < size && !(data[i] == *fence_char && data[i - 1] == *fence_char && data[i - 2] == *fence_char)) i++;
    if (i < size) return 0;
    return fence_size;
}

// --- block parsers ----------------------------------------------------------

size_t ParseAtxHeader(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    size_t level = 0, i, end;
    while (level < size && level < 6 && data[level] == '#') level++;
    for (i = level; i < size && data[i] == ' '; i++) {
    }
    for (end = i; end < size && data[end] != '\n'; end++) {
    }
    size_t skip = end;
    while (end && data[end - 1] == '#') end--;
    while (end && data[end - 1] == ' ') end--;
    if (end > i) {
        hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
        ParseInline(work, doc, data + i, end - i);
        if (doc->md.header) doc->md.header(output, work, static_cast<int>(level), &doc->data);
        ReleaseWorkBuffer(doc, kSpanWork);
    }
    return skip;
}

void RenderParagraphText(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    hoedown_buffer* content = NewWorkBuffer(doc, kBlockWork);
    ParseInline(content, doc, data, size);
    if (doc->md.paragraph) doc->md.paragraph(output, content, &doc->data);
    ReleaseWorkBuffer(doc, kBlockWork);
}

size_t ParseParagraph(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    size_t i = 0, end = 0;
    int level = 0;
    while (i < size) {
        end = LineEndAfter(data, i, size);
        if (EmptyLineLength(data + i, size - i)) break;
        if ((level = SetextLevel(data + i, size - i)) != 0) break;
        if (IsAtxHeader(doc, data + i, size - i) || IsHorizontalRule(data + i, size - i) ||
            QuotePrefix(data + i, size - i)) {
            end = i;
            break;
        }
        i = end;
    }

    uint8_t* text = data;
    size_t text_size = i;
    while (text_size && data[text_size - 1] == '\n') text_size--;

    if (!level) {
        RenderParagraphText(output, doc, text, text_size);
    } else {
        // The last line before the underline is the header; lines above it
        // form a paragraph of their own.
        if (text_size) {
            size_t header_end = text_size;
            size_t k = text_size - 1;
            while (k && data[k] != '\n') k--;
            size_t beg = k + 1;
            while (k && data[k - 1] == '\n') k--;
            if (k > 0) {
                RenderParagraphText(output, doc, data, k);
                text = data + beg;
                text_size = header_end - beg;
            } else {
                text_size = header_end;
            }
        }
        hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
        ParseInline(work, doc, text, text_size);
        if (doc->md.header) doc->md.header(output, work, level, &doc->data);
        ReleaseWorkBuffer(doc, kSpanWork);
    }
    return end;
}

size_t ParseFencedCode(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    hoedown_buffer lang = {nullptr, 0, 0, 0};
    size_t i = 0, width = 0, closing_width = 0;
    uint8_t fence_char = 0, closing_fence_char = 0;
    if (!CodeFence(data, size, nullptr, nullptr)) return 0;  // cheap test before the line scan
    while (i < size && data[i] != '\n') i++;
    size_t fence_size = OpeningFence(data, i, &lang, &width, &fence_char);
    if (!fence_size) return 0;

    i++;
    size_t text_start = i, line_start;
    while ((line_start = i) < size) {
        while (i < size && data[i] != '\n') i++;
        size_t closing_fence_size = CodeFence(data + line_start, i - line_start, &closing_width, &closing_fence_char);
        if (fence_size == closing_fence_size && width == closing_width && fence_char == closing_fence_char &&
            EmptyLineLength(data + line_start + fence_size, i - line_start - fence_size))
            break;
        i++;
    }
    if (text_start > line_start) text_start = line_start;  // a fence on the last line
    hoedown_buffer text = {data + text_start, line_start - text_start, 0, 0};
    if (doc->md.blockcode)
        doc->md.blockcode(output, text.size ? &text : nullptr, lang.size ? &lang : nullptr, &doc->data);
    return i;
}

size_t ParseBlockquote(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    size_t beg = 0, end = 0, work_size = 0;
    uint8_t* work_data = nullptr;
    hoedown_buffer* quoted = NewWorkBuffer(doc, kBlockWork);
    while (beg < size) {
        end = LineEndAfter(data, beg, size);
        size_t pre = QuotePrefix(data + beg, end - beg);
        if (pre) {
            beg += pre;
        } else if (EmptyLineLength(data + beg, end - beg) &&
                   (end >= size ||
                    (QuotePrefix(data + end, size - end) == 0 && !EmptyLineLength(data + end, size - end)))) {
            // a blank line followed by a line that is neither quoted nor blank
            break;
        }
        if (beg < end) {
            // the quote's content is gathered in place, without its prefixes
            if (!work_data)
                work_data = data + beg;
            else if (data + beg != work_data + work_size)
                std::memmove(work_data + work_size, data + beg, end - beg);
            work_size += end - beg;
        }
        beg = end;
    }
    ParseBlock(quoted, doc, work_data, work_size);
    if (doc->md.blockquote) doc->md.blockquote(output, quoted, &doc->data);
    ReleaseWorkBuffer(doc, kBlockWork);
    return end;
}

size_t ParseIndentedCode(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    size_t beg = 0, end;
    hoedown_buffer* work = NewWorkBuffer(doc, kBlockWork);
    while (beg < size) {
        end = LineEndAfter(data, beg, size);
        size_t pre = CodePrefix(data + beg, end - beg);
        if (pre)
            beg += pre;
        else if (!EmptyLineLength(data + beg, end - beg))
            break;
        if (beg < end) {
            if (EmptyLineLength(data + beg, end - beg))
                hoedown_buffer_putc(work, '\n');
            else
                hoedown_buffer_put(work, data + beg, end - beg);
        }
        beg = end;
    }
    while (work->size && work->data[work->size - 1] == '\n') work->size--;
    hoedown_buffer_putc(work, '\n');
    if (doc->md.blockcode) doc->md.blockcode(output, work, nullptr, &doc->data);
    ReleaseWorkBuffer(doc, kBlockWork);
    return beg;
}

// One list item, its marker still in front.  Lines indented under it,
// blank lines between them, and lazy continuation lines belong to it.
size_t ParseListItem(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, int* flags) {
    size_t beg, end, sublist = 0, item_indent = 0;
    bool after_blank = false, has_blank_inside = false, in_fence = false;

    item_indent = LeadingBlanks(data, size);
    beg = UnorderedItemPrefix(data, size);
    if (!beg) beg = OrderedItemPrefix(data, size);
    if (!beg) return 0;

    end = beg;
    while (end < size && data[end - 1] != '\n') end++;

    hoedown_buffer* work = NewWorkBuffer(doc, kSpanWork);
    hoedown_buffer* inter = NewWorkBuffer(doc, kSpanWork);
    hoedown_buffer_put(work, data + beg, end - beg);
    beg = end;

    while (beg < size) {
        size_t has_next_uli = 0, has_next_oli = 0;
        end = LineEndAfter(data, beg, size);

        if (EmptyLineLength(data + beg, end - beg)) {
            after_blank = true;
            beg = end;
            continue;
        }

        size_t i = 0;
        while (i < 4 && beg + i < end && data[beg + i] == ' ') i++;
        size_t pre = i;

        if (doc->ext_flags & HOEDOWN_EXT_FENCED_CODE) {
            if (CodeFence(data + beg + i, end - beg - i, nullptr, nullptr)) in_fence = !in_fence;
        }
        if (!in_fence) {
            has_next_uli = UnorderedItemPrefix(data + beg + i, end - beg - i);
            has_next_oli = OrderedItemPrefix(data + beg + i, end - beg - i);
        }

        if ((has_next_uli && !IsHorizontalRule(data + beg + i, end - beg - i)) || has_next_oli) {
            if (after_blank) has_blank_inside = true;
            if (pre <= item_indent) {
                // an item of another kind after a blank line ends the list
                if (after_blank && (((*flags & HOEDOWN_LIST_ORDERED) && has_next_uli) ||
                                    (!(*flags & HOEDOWN_LIST_ORDERED) && has_next_oli))) {
                    *flags |= kListItemEnd;
                }
                break;
            }
            if (!sublist) sublist = work->size;
        } else if (after_blank && pre == 0) {
            *flags |= kListItemEnd;
            break;
        }

        if (after_blank) {
            hoedown_buffer_putc(work, '\n');
            has_blank_inside = true;
            after_blank = false;
        }
        hoedown_buffer_put(work, data + beg + i, end - beg - i);
        beg = end;
    }

    if (has_blank_inside) *flags |= HOEDOWN_LI_BLOCK;

    if (*flags & HOEDOWN_LI_BLOCK) {
        if (sublist && sublist < work->size) {
            ParseBlock(inter, doc, work->data, sublist);
            ParseBlock(inter, doc, work->data + sublist, work->size - sublist);
        } else {
            ParseBlock(inter, doc, work->data, work->size);
        }
    } else {
        if (sublist && sublist < work->size) {
            ParseInline(inter, doc, work->data, sublist);
            ParseBlock(inter, doc, work->data + sublist, work->size - sublist);
        } else {
            ParseInline(inter, doc, work->data, work->size);
        }
    }

    if (doc->md.listitem)
        doc->md.listitem(output, inter, static_cast<hoedown_list_flags>(*flags & ~kListItemEnd), &doc->data);
    ReleaseWorkBuffer(doc, kSpanWork);
    ReleaseWorkBuffer(doc, kSpanWork);
    return beg;
}

size_t ParseList(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, int flags) {
    size_t i = 0;
    hoedown_buffer* work = NewWorkBuffer(doc, kBlockWork);
    while (i < size) {
        size_t j = ParseListItem(work, doc, data + i, size - i, &flags);
        i += j;
        if (!j || (flags & kListItemEnd)) break;
    }
    if (doc->md.list) doc->md.list(output, work, static_cast<hoedown_list_flags>(flags & ~kListItemEnd), &doc->data);
    ReleaseWorkBuffer(doc, kBlockWork);
    return i;
}

// Whether `</tag>` stands at data (ASCII case ignored) with nothing but
// blanks after it on its line; returns the length through that line's line
// feed (or to the end of data), else 0.
size_t HtmlClosingTagLength(const char* tag, size_t tag_size, const uint8_t* data, size_t size) {
    size_t i = tag_size + 3, blank_line = 0;
    if (i > size || data[1] != '/') return 0;
    for (size_t k = 0; k < tag_size; k++)
        if (LowerAscii(data[2 + k]) != static_cast<uint8_t>(tag[k])) return 0;
    if (data[tag_size + 2] != '>') return 0;
    if (i < size && (blank_line = EmptyLineLength(data + i, size - i)) == 0) return 0;
    return i + blank_line;
}

// The first `<` at or after data[from] that opens a closing tag of `tag` by
// HtmlClosingTagLength, or size when there is none.
size_t FindHtmlClosingTag(const char* tag, size_t tag_size, const uint8_t* data, size_t from, size_t size) {
    for (size_t i = from;; i++) {
        i = FindByte(data, i, size, '<');
        if (i >= size) return size;
        if (HtmlClosingTagLength(tag, tag_size, data + i, size - i)) return i;
    }
}

// The end of an HTML block found anywhere: the end of the first line that
// holds a closing tag with only blanks after it, or 0.  *tag_at receives
// where that closing tag starts.
size_t HtmlBlockEndAnywhere(const char* tag, size_t tag_size, const uint8_t* data, size_t size, size_t* tag_at) {
    *tag_at = FindHtmlClosingTag(tag, tag_size, data, 0, size);
    return *tag_at < size ? *tag_at + HtmlClosingTagLength(tag, tag_size, data + *tag_at, size - *tag_at) : 0;
}

// The end of the line at data[from] when it closes an HTML block in the strict
// search: not indented by a blank (the opening line excepted), holding a
// closing tag with only blanks after it, and followed by a blank line or the
// end of data.  Returns 0 otherwise.
size_t StrictHtmlBlockEndAt(const char* tag, size_t tag_size, const uint8_t* data, size_t from, size_t size) {
    size_t line_end = LineEndAfter(data, from, size);
    if (from > 0 && data[from] == ' ') return 0;
    if (FindHtmlClosingTag(tag, tag_size, data + from, 0, line_end - from) == line_end - from) return 0;
    if (line_end < size && !EmptyLineLength(data + line_end, size - line_end)) return 0;
    return line_end;
}

// The end of an HTML block in the strict search: the end of the first line
// from the opening one on that StrictHtmlBlockEndAt accepts, or 0.
size_t StrictHtmlBlockEnd(const char* tag, size_t tag_size, const uint8_t* data, size_t size) {
    for (size_t line = 0; line < size; line = LineEndAfter(data, line, size))
        if (size_t end = StrictHtmlBlockEndAt(tag, tag_size, data, line, size)) return end;
    return 0;
}

constexpr size_t kBlockTagCount = sizeof(kBlockTags) / sizeof(kBlockTags[0]);

// A remembered search for a block's end: the search from `from` found the
// line [line, end) (line null: no end up to the end of the text).
struct HtmlEndSearch {
    const uint8_t* from = nullptr;
    const uint8_t* line = nullptr;
    const uint8_t* end = nullptr;
};

// Searches remembered while one ParseBlock call looks for HTML blocks, so
// that openers without an end do not each rescan the rest of its text.  The
// text after the current block does not change while the call lasts, and a
// search from a later start finds what an earlier one found as long as the
// later start lies before the found line.
struct HtmlBlockScans {
    ForwardScan name_end;                        // next '>' or ' '
    ForwardScan comment_end;                     // next '>' after "--"
    ForwardScan tag_end;                         // next '>'
    HtmlEndSearch strict_end[kBlockTagCount];    // per block tag: strict search
    HtmlEndSearch anywhere_end[kBlockTagCount];  // per block tag: search anywhere
};

size_t BlockTagIndex(const char* tag) {
    size_t k = 0;
    while (kBlockTags[k] != tag) k++;
    return k;
}

// The strict search from data, through what `remembered` holds.  A start at
// a line start inside the searched stretch before the found line finds the
// same line: every line between was refused, and refusal does not depend on
// where the search began (the opening line starts with '<').
size_t RememberedStrictEnd(HtmlEndSearch* remembered, const char* tag, size_t tag_size, const uint8_t* data,
                           size_t size) {
    bool at_line_start = data == remembered->from || (data > remembered->from && data[-1] == '\n');
    if (remembered->from && at_line_start && data >= remembered->from &&
        (!remembered->line || data <= remembered->line))
        return remembered->line ? static_cast<size_t>(remembered->end - data) : 0;
    size_t end = StrictHtmlBlockEnd(tag, tag_size, data, size);
    size_t line = end ? end - 1 : 0;
    while (end && line > 0 && data[line - 1] != '\n') line--;
    *remembered = {data, end ? data + line : nullptr, data + end};
    return end;
}

// The search anywhere from data, through what `remembered` holds: a later
// start before the found closing tag finds the same one.
size_t RememberedEndAnywhere(HtmlEndSearch* remembered, const char* tag, size_t tag_size, const uint8_t* data,
                             size_t size) {
    if (remembered->from && data >= remembered->from && (!remembered->line || data <= remembered->line))
        return remembered->line ? static_cast<size_t>(remembered->end - data) : 0;
    size_t at = 0;
    size_t end = HtmlBlockEndAnywhere(tag, tag_size, data, size, &at);
    *remembered = {data, end ? data + at : nullptr, data + end};
    return end;
}

size_t ParseHtmlBlock(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, bool render,
                      HtmlBlockScans* scans) {
    hoedown_buffer work = {data, 0, 0, 0};
    size_t i, j = 0;
    const char* curtag = nullptr;
    const uint8_t* end = data + size;

    HtmlBlockScans fresh;
    if (!doc->remember_scans) scans = &fresh;
    if (size < 2 || data[0] != '<') return 0;
    i = static_cast<size_t>(
        ScanForward(&scans->name_end, data + 1, end, [](const uint8_t* p) { return *p == '>' || *p == ' '; }) - data);
    if (i < size) curtag = FindBlockTag(data + 1, i - 1);

    if (!curtag) {
        // a comment, standing alone up to the end of its last line
        if (size > 5 && data[1] == '!' && data[2] == '-' && data[3] == '-') {
            i = static_cast<size_t>(
                ScanForward(&scans->comment_end, data + 5, end,
                            [](const uint8_t* p) { return p[0] == '>' && p[-1] == '-' && p[-2] == '-'; }) -
                data);
            i++;
            if (i < size) j = EmptyLineLength(data + i, size - i);
            if (j) {
                work.size = i + j;
                if (render && doc->md.blockhtml) doc->md.blockhtml(output, &work, &doc->data);
                return work.size;
            }
        }
        // <hr>, the one block tag without a closing tag
        if (size > 4 && (data[1] == 'h' || data[1] == 'H') && (data[2] == 'r' || data[2] == 'R')) {
            i = static_cast<size_t>(
                ScanForward(&scans->tag_end, data + 3, end, [](const uint8_t* p) { return *p == '>'; }) - data);
            if (i + 1 < size) {
                i++;
                j = EmptyLineLength(data + i, size - i);
                if (j) {
                    work.size = i + j;
                    if (render && doc->md.blockhtml) doc->md.blockhtml(output, &work, &doc->data);
                    return work.size;
                }
            }
        }
        return 0;
    }

    // The block ends with the first line, from the opening one on, that holds
    // its closing tag followed by nothing but blanks, is not indented and is
    // followed by a blank line; failing that (except for ins and del), with
    // the first closing tag anywhere that ends its line.
    size_t tag_size = std::strlen(curtag);
    size_t tag_index = BlockTagIndex(curtag);
    bool remember = doc->remember_scans;
    size_t tag_end = remember ? RememberedStrictEnd(&scans->strict_end[tag_index], curtag, tag_size, data, size)
                              : StrictHtmlBlockEnd(curtag, tag_size, data, size);
    if (!tag_end && std::strcmp(curtag, "ins") != 0 && std::strcmp(curtag, "del") != 0)
        tag_end = remember ? RememberedEndAnywhere(&scans->anywhere_end[tag_index], curtag, tag_size, data, size)
                           : HtmlBlockEndAnywhere(curtag, tag_size, data, size, &i);
    if (!tag_end) return 0;

    work.size = tag_end;
    if (render && doc->md.blockhtml) doc->md.blockhtml(output, &work, &doc->data);
    return tag_end;
}

// --- tables -----------------------------------------------------------------

void ParseTableRow(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size, size_t columns,
                   const int* col_data, int header_flag) {
    if (!doc->md.table_cell || !doc->md.table_row) return;
    size_t i = 0, col;
    hoedown_buffer* row_work = NewWorkBuffer(doc, kSpanWork);
    if (i < size && data[i] == '|') i++;

    for (col = 0; col < columns && i < size; ++col) {
        hoedown_buffer* cell_work = NewWorkBuffer(doc, kSpanWork);
        while (i < size && IsSpacing(data[i])) i++;
        size_t cell_start = i;
        size_t len = FindEmphasisChar(data + i, size - i, '|');
        // no further pipe: the cell runs to the end of the row
        if (len == 0 && i < size && data[i] != '|') len = size - i;
        i += len;
        size_t cell_end = i - 1;
        while (cell_end > cell_start && IsSpacing(data[cell_end])) cell_end--;
        ParseInline(cell_work, doc, data + cell_start, 1 + cell_end - cell_start);
        doc->md.table_cell(row_work, cell_work, static_cast<hoedown_table_flags>(col_data[col] | header_flag),
                           &doc->data);
        ReleaseWorkBuffer(doc, kSpanWork);
        i++;
    }
    for (; col < columns; ++col) {
        hoedown_buffer empty_cell = {nullptr, 0, 0, 0};
        doc->md.table_cell(row_work, &empty_cell, static_cast<hoedown_table_flags>(col_data[col] | header_flag),
                           &doc->data);
    }
    doc->md.table_row(output, row_work, &doc->data);
    ReleaseWorkBuffer(doc, kSpanWork);
}

size_t ParseTableHeader(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size,
                        std::vector<int>* col_data) {
    size_t i = 0, col;
    long pipes = 0;
    while (i < size && data[i] != '\n')
        if (data[i++] == '|') pipes++;
    if (i == size || pipes == 0) return 0;

    size_t header_end = i;
    while (header_end > 0 && IsSpacing(data[header_end - 1])) header_end--;
    if (data[0] == '|') pipes--;
    if (header_end && data[header_end - 1] == '|') pipes--;
    if (pipes < 0) return 0;

    size_t columns = static_cast<size_t>(pipes) + 1;
    col_data->assign(columns, 0);

    // the underline: dashes per column, colons for alignment
    i++;
    if (i < size && data[i] == '|') i++;
    size_t under_end = i;
    while (under_end < size && data[under_end] != '\n') under_end++;

    for (col = 0; col < columns && i < under_end; ++col) {
        size_t dashes = 0;
        while (i < under_end && data[i] == ' ') i++;
        if (i < under_end && data[i] == ':') {
            i++;
            (*col_data)[col] |= HOEDOWN_TABLE_ALIGN_LEFT;
            dashes++;
        }
        while (i < under_end && data[i] == '-') {
            i++;
            dashes++;
        }
        if (i < under_end && data[i] == ':') {
            i++;
            (*col_data)[col] |= HOEDOWN_TABLE_ALIGN_RIGHT;
            dashes++;
        }
        while (i < under_end && data[i] == ' ') i++;
        if (i < under_end && data[i] != '|' && data[i] != '+') break;
        if (dashes < 3) break;
        i++;
    }
    if (col < columns) return 0;

    ParseTableRow(output, doc, data, header_end, columns, col_data->data(), HOEDOWN_TABLE_HEADER);
    return under_end + 1;
}

size_t ParseTable(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    // cheap test first: a table's first line holds a pipe
    size_t line = LineEndAfter(data, 0, size);
    if (!std::memchr(data, '|', line)) return 0;
    std::vector<int> col_data;
    hoedown_buffer* work = NewWorkBuffer(doc, kBlockWork);
    hoedown_buffer* header_work = NewWorkBuffer(doc, kSpanWork);
    hoedown_buffer* body_work = NewWorkBuffer(doc, kBlockWork);

    size_t i = ParseTableHeader(header_work, doc, data, size, &col_data);
    if (i > 0) {
        while (i < size) {
            size_t row_start = i;
            long pipes = 0;
            while (i < size && data[i] != '\n')
                if (data[i++] == '|') pipes++;
            if (pipes == 0 || i == size) {
                i = row_start;
                break;
            }
            ParseTableRow(body_work, doc, data + row_start, i - row_start, col_data.size(), col_data.data(), 0);
            i++;
        }
        if (doc->md.table_header) doc->md.table_header(work, header_work, &doc->data);
        if (doc->md.table_body) doc->md.table_body(work, body_work, &doc->data);
        if (doc->md.table) doc->md.table(output, work, &doc->data);
    }
    ReleaseWorkBuffer(doc, kSpanWork);
    ReleaseWorkBuffer(doc, kBlockWork);
    ReleaseWorkBuffer(doc, kBlockWork);
    return i;
}

// Skips to just past the end of the current line.
size_t SkipLine(const uint8_t* data, size_t beg, size_t size) {
    while (beg < size && data[beg] != '\n') beg++;
    return beg + 1;
}

}  // namespace

void ParseBlock(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size) {
    if (CurrentNesting(doc) > doc->max_nesting) return;
    size_t beg = 0, i;
    HtmlBlockScans html_scans;
    while (beg < size) {
        uint8_t* rest = data + beg;
        size_t end = size - beg;
        size_t used = 0;

        if (IsAtxHeader(doc, rest, end))
            used = ParseAtxHeader(output, doc, rest, end);
        else if (rest[0] == '<' && doc->md.blockhtml &&
                 (i = ParseHtmlBlock(output, doc, rest, end, true, &html_scans)) != 0)
            used = i;
        else if ((i = EmptyLineLength(rest, end)) != 0)
            used = i;
        else if (IsHorizontalRule(rest, end)) {
            if (doc->md.hrule) doc->md.hrule(output, &doc->data);
            used = SkipLine(rest, 0, end);
        } else if ((doc->ext_flags & HOEDOWN_EXT_FENCED_CODE) && (i = ParseFencedCode(output, doc, rest, end)) != 0)
            used = i;
        else if ((doc->ext_flags & HOEDOWN_EXT_TABLES) && (i = ParseTable(output, doc, rest, end)) != 0)
            used = i;
        else if (QuotePrefix(rest, end))
            used = ParseBlockquote(output, doc, rest, end);
        else if (!(doc->ext_flags & HOEDOWN_EXT_DISABLE_INDENTED_CODE) && CodePrefix(rest, end))
            used = ParseIndentedCode(output, doc, rest, end);
        else if (UnorderedItemPrefix(rest, end))
            used = ParseList(output, doc, rest, end, 0);
        else if (OrderedItemPrefix(rest, end))
            used = ParseList(output, doc, rest, end, HOEDOWN_LIST_ORDERED);
        else
            used = ParseParagraph(output, doc, rest, end);

        // every construct consumes at least one byte; guard the loop anyway
        beg += used ? used : SkipLine(rest, 0, end);
    }
}

void RenderFootnotes(hoedown_buffer* output, hoedown_document* doc) {
    if (doc->footnotes_used.empty()) return;
    hoedown_buffer* work = NewWorkBuffer(doc, kBlockWork);
    // notes first referenced inside a note join the end of the list
    for (size_t k = 0; k < doc->footnotes_used.size(); k++) {
        Footnote* note = doc->footnotes_used[k];
        hoedown_buffer* def = NewWorkBuffer(doc, kSpanWork);
        ParseBlock(def, doc, note->contents->data, note->contents->size);
        if (doc->md.footnote_def) doc->md.footnote_def(work, def, note->number, &doc->data);
        ReleaseWorkBuffer(doc, kSpanWork);
    }
    if (doc->md.footnotes) doc->md.footnotes(output, work, &doc->data);
    ReleaseWorkBuffer(doc, kBlockWork);
}

}  // namespace mdengine
