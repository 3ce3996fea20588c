// The document object and the first pass over the input: line endings,
// tab expansion, and the extraction of link references and footnote
// definitions before block parsing starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace mdengine {

const uint8_t kCharClass[256] = {
    // 0x00-0x0F: \t \n \v \f \r are spaces
    0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 0, 0,
    // 0x10-0x1F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x20-0x2F: space, then punctuation
    4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    // 0x30-0x3F: digits, then punctuation
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 8, 8, 8, 8, 8, 8,
    // 0x40-0x5F: @, capitals, [\]^_
    8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8, 8, 8, 8, 8,
    // 0x60-0x7F: `, small letters, {|}~
    8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8, 8, 8, 8, 0,
    // 0x80-0xFF: nothing
};

hoedown_buffer* NewWorkBuffer(hoedown_document* doc, WorkBufferKind kind) {
    static const size_t kUnit[2] = {256, 64};
    WorkBufferPool& pool = doc->work[kind];
    if (pool.in_use < pool.buffers.size()) {
        hoedown_buffer* buf = pool.buffers[pool.in_use++];
        buf->size = 0;
        return buf;
    }
    hoedown_buffer* buf = hoedown_buffer_new(kUnit[kind]);
    pool.buffers.push_back(buf);
    pool.in_use++;
    return buf;
}

void ReleaseWorkBuffer(hoedown_document* doc, WorkBufferKind kind) {
    doc->work[kind].in_use--;
}

unsigned int HashReferenceName(const uint8_t* name, size_t size) {
    uint32_t hash = 0;
    for (size_t i = 0; i < size; ++i) hash = LowerAscii(name[i]) + hash * kReferenceHashFactor;
    return hash;
}

const LinkReference* FindLinkReferenceByHash(const hoedown_document* doc, unsigned int hash) {
    auto it = doc->ref_by_hash.find(hash);
    return it == doc->ref_by_hash.end() ? nullptr : &doc->refs[it->second];
}

const LinkReference* FindLinkReference(const hoedown_document* doc, const uint8_t* name, size_t size) {
    return FindLinkReferenceByHash(doc, HashReferenceName(name, size));
}

Footnote* FindFootnote(const hoedown_document* doc, const uint8_t* name, size_t size) {
    auto it = doc->footnote_by_hash.find(HashReferenceName(name, size));
    return it == doc->footnote_by_hash.end() ? nullptr : it->second;
}

size_t EmptyLineLength(const uint8_t* data, size_t size) {
    size_t i = 0;
    for (; i < size && data[i] != '\n'; i++)
        if (data[i] != ' ') return 0;
    return i + 1;
}

namespace {

inline bool IsLineEnd(uint8_t c) {
    return c == '\n' || c == '\r';
}

// Whether a definition may start at data[beg]: '[' after at most three blanks.
inline bool MayStartDefinition(const uint8_t* data, size_t beg, size_t size) {
    size_t k = beg + LeadingBlanks(data + beg, size - beg);
    return k < size && data[k] == '[';
}

// The first line start after `beg` where a definition may begin: a line
// feed, at most three blanks, then '['; size when there is none.
size_t FindDefinitionLine(const uint8_t* data, size_t beg, size_t size) {
    for (size_t bracket = FindByte(data, beg + 1, size, '['); bracket < size;
         bracket = FindByte(data, bracket + 1, size, '[')) {
        size_t start = bracket;
        while (bracket - start < 3 && start > beg + 1 && data[start - 1] == ' ') start--;
        if (start > beg && data[start - 1] == '\n') return start;
    }
    return size;
}

// The start of the line that holds data[at]: just past the last line feed
// before it, or `beg` when there is none from `beg` on.
size_t LineStartOf(const uint8_t* data, size_t beg, size_t at) {
    while (at > beg && data[at - 1] != '\n') at--;
    return at;
}

// Copies one line, replacing each tab by blanks up to the next multiple of
// four columns; a column is a byte that is not a UTF-8 continuation byte.
void ExpandTabs(hoedown_buffer* output, const uint8_t* line, size_t size) {
    size_t i = 0, column = 0;
    while (i < size) {
        const void* tab = std::memchr(line + i, '\t', size - i);
        size_t stop = tab ? static_cast<size_t>(static_cast<const uint8_t*>(tab) - line) : size;
        hoedown_buffer_put(output, line + i, stop - i);
        if (!tab) break;
        for (size_t k = i; k < stop; k++)
            if ((line[k] & 0xC0) != 0x80) column++;
        do {
            hoedown_buffer_putc(output, ' ');
            column++;
        } while (column % 4);
        i = stop + 1;
    }
}

// Up to three blanks may open a definition line, which must be at least four
// bytes long; sets *start to the offset after the blanks.
bool FindDefinitionStart(const uint8_t* data, size_t beg, size_t end, size_t* start) {
    if (beg + 3 >= end) return false;
    size_t i = LeadingBlanks(data + beg, end - beg);
    if (i == 3 && data[beg + 3] == ' ') return false;
    *start = beg + i;
    return true;
}

// The label that opens a definition line, "[id]:" or, for a footnote,
// "[^id]:"; sets the id's bounds and *next to the offset after the colon.
bool ReadDefinitionLabel(const uint8_t* data, size_t beg, size_t end, bool footnote, size_t* id_offset, size_t* id_end,
                         size_t* next) {
    size_t i = 0;
    if (!FindDefinitionStart(data, beg, end, &i) || data[i] != '[') return false;
    i++;
    if (footnote) {
        if (i >= end || data[i] != '^') return false;
        i++;
    }
    *id_offset = i;
    while (i < end && !IsLineEnd(data[i]) && data[i] != ']') i++;
    if (i >= end || data[i] != ']') return false;
    *id_end = i;
    i++;
    if (i >= end || data[i] != ':') return false;
    *next = i + 1;
    return true;
}

// A link reference definition: [id]: link "title".  On success stores it
// and sets *last to the end of the definition (its final line feed stays).
bool ReadLinkReference(hoedown_document* doc, const uint8_t* data, size_t beg, size_t end, size_t* last) {
    size_t i = 0, id_offset = 0, id_end = 0;
    if (!ReadDefinitionLabel(data, beg, end, false, &id_offset, &id_end, &i)) return false;
    while (i < end && data[i] == ' ') i++;
    if (i < end && IsLineEnd(data[i])) {
        i++;
        if (i < end && data[i] == '\r' && data[i - 1] == '\n') i++;
    }
    while (i < end && data[i] == ' ') i++;
    if (i >= end) return false;

    if (data[i] == '<') i++;
    size_t link_offset = i;
    while (i < end && data[i] != ' ' && !IsLineEnd(data[i])) i++;
    size_t link_end = (data[i - 1] == '>') ? i - 1 : i;

    while (i < end && data[i] == ' ') i++;
    if (i < end && !IsLineEnd(data[i]) && data[i] != '\'' && data[i] != '"' && data[i] != '(') return false;

    size_t line_end = 0;
    if (i >= end || IsLineEnd(data[i])) line_end = i;
    if (i + 1 < end && data[i] == '\n' && data[i + 1] == '\r') line_end = i + 1;

    if (line_end) {
        i = line_end + 1;
        while (i < end && data[i] == ' ') i++;
    }

    size_t title_offset = 0, title_end = 0;
    if (i + 1 < end && (data[i] == '\'' || data[i] == '"' || data[i] == '(')) {
        i++;
        title_offset = i;
        while (i < end && !IsLineEnd(data[i])) i++;
        if (i + 1 < end && data[i] == '\n' && data[i + 1] == '\r')
            title_end = i + 1;
        else
            title_end = i;
        i -= 1;
        while (i > title_offset && data[i] == ' ') i -= 1;
        if (i > title_offset && (data[i] == '\'' || data[i] == '"' || data[i] == ')')) {
            line_end = title_end;
            title_end = i;
        }
    }

    if (!line_end || link_end <= link_offset) return false;

    *last = line_end;
    LinkReference ref;
    ref.link = hoedown_buffer_new(link_end - link_offset);
    hoedown_buffer_put(ref.link, data + link_offset, link_end - link_offset);
    if (title_end > title_offset) {
        ref.title = hoedown_buffer_new(title_end - title_offset);
        hoedown_buffer_put(ref.title, data + title_offset, title_end - title_offset);
    }
    doc->ref_by_hash[HashReferenceName(data + id_offset, id_end - id_offset)] = doc->refs.size();
    doc->refs.push_back(ref);
    return true;
}

// Steps over one line ending (LF, CR or CR LF) at data[i].
inline size_t SkipLineEnd(const uint8_t* data, size_t i, size_t end) {
    if (i < end && IsLineEnd(data[i])) {
        i++;
        if (i < end && data[i] == '\n' && data[i - 1] == '\r') i++;
    }
    return i;
}

// A footnote definition: [^id]: text, continued by indented lines the way a
// list item is.  The text is kept, unindented, for rendering at the end.
bool ReadFootnoteDefinition(hoedown_document* doc, const uint8_t* data, size_t beg, size_t end, size_t* last) {
    size_t i = 0, id_offset = 0, id_end = 0;
    if (!ReadDefinitionLabel(data, beg, end, true, &id_offset, &id_end, &i)) return false;

    hoedown_buffer* contents = hoedown_buffer_new(64);
    size_t start = i;
    bool after_blank = false;
    while (i < end) {
        while (i < end && !IsLineEnd(data[i])) i++;

        if (EmptyLineLength(data + start, i - start)) {
            after_blank = true;
            i = SkipLineEnd(data, i, end);
            start = i;
            continue;
        }

        size_t indent = 0;
        while (indent < 4 && start + indent < end && data[start + indent] == ' ') indent++;

        // Later lines need at least one blank of indentation; the first
        // may follow the colon directly only through a tab.
        if (indent == 0) {
            if (!(start == id_end + 2 && data[start] == '\t')) break;
        } else if (after_blank) {
            hoedown_buffer_putc(contents, '\n');
        }
        after_blank = false;

        hoedown_buffer_put(contents, data + start + indent, i - start - indent);
        if (i < end) {
            hoedown_buffer_putc(contents, '\n');
            i = SkipLineEnd(data, i, end);
        }
        start = i;
    }

    *last = start;
    auto* note = new Footnote;
    note->id = HashReferenceName(data + id_offset, id_end - id_offset);
    note->contents = contents;
    doc->footnotes_found.push_back(note);
    doc->footnote_by_hash.emplace(note->id, note);
    return true;
}

void ClearDefinitions(hoedown_document* doc) {
    for (LinkReference& ref : doc->refs) {
        hoedown_buffer_free(ref.link);
        hoedown_buffer_free(ref.title);
    }
    doc->refs.clear();
    doc->ref_by_hash.clear();
    for (Footnote* note : doc->footnotes_found) {
        hoedown_buffer_free(note->contents);
        delete note;
    }
    doc->footnotes_found.clear();
    doc->footnote_by_hash.clear();
    doc->footnotes_used.clear();
}

// Appends one line feed per line ending in data[i..] and returns the index
// after them: LF and a lone CR count, the CR of CR LF does not, and neither
// does a CR at the very end of the input.
size_t PutLineEnds(hoedown_buffer* text, const uint8_t* data, size_t i, size_t size) {
    while (i < size && IsLineEnd(data[i])) {
        if (data[i] == '\n' || (i + 1 < size && data[i + 1] != '\n')) hoedown_buffer_putc(text, '\n');
        i++;
    }
    return i;
}

}  // namespace
}  // namespace mdengine

namespace mdengine {
namespace {

// The parser's containers allocate through the standard library; like the
// engine's own allocations, a failure ends the process instead of leaving
// through the C interface as an exception.
template <class Body>
auto RunGuarded(Body body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        AllocationFailed();
    }
}

hoedown_document* NewDocument(const hoedown_renderer* renderer, hoedown_extensions extensions, size_t max_nesting) {
    if (!renderer) return nullptr;
    auto* doc = new hoedown_document;
    std::memcpy(&doc->md, renderer, sizeof(hoedown_renderer));
    doc->data.opaque = renderer->opaque;
    doc->ext_flags = static_cast<unsigned int>(extensions);
    doc->max_nesting = max_nesting < kNestingCeiling ? max_nesting : kNestingCeiling;
    doc->in_link_body = 0;
    SetActiveChars(doc);
    return doc;
}

void RenderDocument(hoedown_document* doc, hoedown_buffer* output, const uint8_t* data, size_t size) {
    static const uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
    if (!doc || !output) return;
    if (!data) size = 0;

    hoedown_buffer* text = hoedown_buffer_new(64);
    hoedown_buffer_grow(text, size);
    ClearDefinitions(doc);
    const bool footnotes = doc->ext_flags & HOEDOWN_EXT_FOOTNOTES;

    // First pass: take out the definitions, copy everything else with tabs
    // expanded and every line ending made a single line feed.
    size_t beg = 0, end = 0;
    if (size >= 3 && std::memcmp(data, kUtf8Bom, 3) == 0) beg = 3;
    size_t run = beg;  // start of lines still to be copied verbatim
    // the next tab and carriage return, found ahead (size when there is none)
    size_t next_tab = FindByte(data, beg, size, '\t');
    size_t next_cr = FindByte(data, beg, size, '\r');
    size_t next_definition_line = 0;  // found ahead like them, once passed
    while (beg < size) {
        if (MayStartDefinition(data, beg, size) && ((footnotes && ReadFootnoteDefinition(doc, data, beg, size, &end)) ||
                                                    ReadLinkReference(doc, data, beg, size, &end))) {
            hoedown_buffer_put(text, data + run, beg - run);
            beg = run = end;
            continue;
        }
        if (next_tab < beg) next_tab = FindByte(data, beg, size, '\t');
        if (next_cr < beg) next_cr = FindByte(data, beg, size, '\r');
        if (next_definition_line <= beg) next_definition_line = FindDefinitionLine(data, beg, size);
        // Lines up to the next that may start a definition and up to the line
        // of the next tab or carriage return stay in the verbatim run.
        const size_t special = next_tab < next_cr ? next_tab : next_cr;
        const size_t special_line = special < size ? LineStartOf(data, beg, special) : size;
        if (special_line > beg) {
            beg = next_definition_line < special_line ? next_definition_line : special_line;
            continue;
        }
        // a tab or a carriage return: this line is copied on its own
        hoedown_buffer_put(text, data + run, beg - run);
        const size_t lf = FindByte(data, beg, size, '\n');
        end = lf < next_cr ? lf : next_cr;
        if (next_tab < end)
            ExpandTabs(text, data + beg, end - beg);
        else
            hoedown_buffer_put(text, data + beg, end - beg);
        beg = run = PutLineEnds(text, data, end, size);
    }
    hoedown_buffer_put(text, data + run, beg - run);

    // Room for the HTML of a typical document (a mix of every construct
    // renders to about 1.6 times its text) in one allocation, so that it is
    // not moved while it fills; pages never written cost nothing.
    hoedown_buffer_grow(output, output->size + text->size + (text->size >> 1) + (text->size >> 3));

    if (doc->md.doc_header) doc->md.doc_header(output, 0, &doc->data);
    if (text->size) {
        if (text->data[text->size - 1] != '\n' && text->data[text->size - 1] != '\r') hoedown_buffer_putc(text, '\n');
        ParseBlock(output, doc, text->data, text->size);
    }
    if (footnotes) RenderFootnotes(output, doc);
    if (doc->md.doc_footer) doc->md.doc_footer(output, 0, &doc->data);

    hoedown_buffer_free(text);
    ClearDefinitions(doc);
}

void RenderDocumentInline(hoedown_document* doc, hoedown_buffer* output, const uint8_t* data, size_t size) {
    if (!doc || !output) return;
    if (!data) size = 0;
    hoedown_buffer* text = hoedown_buffer_new(64);
    hoedown_buffer_grow(text, size);
    ClearDefinitions(doc);

    size_t i = 0;
    for (;;) {
        size_t mark = i;
        while (i < size && data[i] != '\n' && data[i] != '\r') i++;
        ExpandTabs(text, data + mark, i - mark);
        if (i >= size) break;
        i = PutLineEnds(text, data, i, size);
    }

    if (doc->md.doc_header) doc->md.doc_header(output, 1, &doc->data);
    ParseInline(output, doc, text->data, text->size);
    if (doc->md.doc_footer) doc->md.doc_footer(output, 1, &doc->data);
    hoedown_buffer_free(text);
}

void FreeDocument(hoedown_document* doc) {
    if (!doc) return;
    ClearDefinitions(doc);
    for (auto& pool : doc->work)
        for (hoedown_buffer* buf : pool.buffers) hoedown_buffer_free(buf);
    delete doc;
}

}  // namespace
}  // namespace mdengine

extern "C" {

hoedown_document* hoedown_document_new(const hoedown_renderer* renderer, hoedown_extensions extensions,
                                       size_t max_nesting) {
    return mdengine::RunGuarded([&] { return mdengine::NewDocument(renderer, extensions, max_nesting); });
}

void hoedown_document_render(hoedown_document* doc, hoedown_buffer* output, const uint8_t* data, size_t size) {
    mdengine::RunGuarded([&] { mdengine::RenderDocument(doc, output, data, size); });
}

void hoedown_document_render_inline(hoedown_document* doc, hoedown_buffer* output, const uint8_t* data, size_t size) {
    mdengine::RunGuarded([&] { mdengine::RenderDocumentInline(doc, output, data, size); });
}

void hoedown_document_free(hoedown_document* doc) {
    mdengine::RunGuarded([&] { mdengine::FreeDocument(doc); });
}

}  // extern "C"
