// Declarations shared by the engine's source files (document, block, inline,
// autolink, buffer, smartypants).  Not part of the public interface.
#ifndef MDENGINE_INTERNAL_H
#define MDENGINE_INTERNAL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "hoedown.h"

namespace mdengine {

// Nesting is counted in checked-out work buffers; beyond this depth the
// parser would risk the thread's stack, whatever the caller asked for.
constexpr size_t kNestingCeiling = 256;

// Work buffers are reused through two pools, one per kind; the number of
// buffers checked out of both is the current nesting depth.
enum WorkBufferKind { kBlockWork = 0, kSpanWork = 1 };

struct WorkBufferPool {
    std::vector<hoedown_buffer*> buffers;
    size_t in_use = 0;
};

struct LinkReference {
    hoedown_buffer* link = nullptr;
    hoedown_buffer* title = nullptr;
};

struct Footnote {
    unsigned int id = 0;
    bool used = false;
    unsigned int number = 0;
    hoedown_buffer* contents = nullptr;
};

// A remembered forward search within one text: a scan from `from` stopped at
// `found` (the text's end when nothing matched), so a scan for the same thing
// starting anywhere in [from, found] stops there too, and one starting before
// `from` needs to look only up to `from`.
struct ForwardScan {
    const uint8_t* from = nullptr;
    const uint8_t* found = nullptr;
};

// Where a forward scan from `from` for bytes matching `match` stops, using
// and updating what `scan` remembers.  `end` is the same for every scan.
template <class Match>
const uint8_t* ScanForward(ForwardScan* scan, const uint8_t* from, const uint8_t* end, Match match) {
    const uint8_t* p = from;
    if (scan->from && scan->from <= from && from <= scan->found) return scan->found;
    if (scan->from && from < scan->from) {
        while (p < scan->from && !match(p)) p++;
        if (p < scan->from) return p;
        scan->from = from;
        return scan->found;
    }
    while (p < end && !match(p)) p++;
    scan->from = from;
    scan->found = p;
    return p;
}

// ScanForward for the byte c.
inline const uint8_t* ScanForByte(ForwardScan* scan, const uint8_t* from, const uint8_t* end, uint8_t c) {
    if (scan->from && scan->from <= from && from <= scan->found) return scan->found;
    bool before = scan->from && from < scan->from;
    const uint8_t* stop = before ? scan->from : end;
    const void* hit = from < stop ? std::memchr(from, c, static_cast<size_t>(stop - from)) : nullptr;
    if (hit) {
        if (before) return static_cast<const uint8_t*>(hit);
        scan->found = static_cast<const uint8_t*>(hit);
    } else if (!before) {
        scan->found = end;
    }
    scan->from = from;
    return scan->found;
}

// Searches remembered for one inline span while it is parsed, so that
// openers that never close do not each rescan the rest of the span.
struct SpanScans {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    ForwardScan emphasis_stop[7];      // next c, '[' or '`', for c = '*', '_', '~', '=', ']', ')', '"'
    ForwardScan next_closer[7];        // next c, for the same, inside link texts
    ForwardScan next_closer_after[7];  // next c, for the same, inside destinations and reference names
    ForwardScan close_bracket;         // next ']'
    ForwardScan close_paren;           // next ')'
    ForwardScan quote_after_spacing;   // next quote preceded by a blank or line feed
    ForwardScan tag_end;               // next '>'
    ForwardScan comment_end;           // next "-->"
    ForwardScan autolink_stop;         // next '>', quote, blank or line feed
    ForwardScan backslash;             // next '\\'
    ForwardScan quote_run;             // end of a run of '"'
    ForwardScan backtick_run_end;      // next byte that is not '`'
    // The span's backtick runs, made when a code span opener first finds no
    // closer: where each run ends (offset), and the longest run from it on.
    std::vector<uint32_t> backtick_run_end_at;
    std::vector<uint32_t> longest_backtick_run_from;
    // Reference-name hashes and lengths of the span's prefixes, by offset,
    // made for the first long link text (see LinkTextNameHash).
    std::vector<uint32_t> name_hash_prefix;
    std::vector<uint32_t> name_length_prefix;
    // Outcomes of long closer searches by where their main loop stood:
    // (slot << 32 | position) to the closer's position + 1, or 0 for none.
    std::unique_ptr<std::unordered_map<uint64_t, uint32_t>> outcomes;
    std::vector<uint32_t>* visited = nullptr;  // main-loop positions of the current search (the document's)
};

// Active characters of span-level parsing.
enum ActiveChar : uint8_t {
    kCharNone = 0,
    kCharEmphasis,
    kCharCodespan,
    kCharLinebreak,
    kCharLink,
    kCharLangle,
    kCharEscape,
    kCharEntity,
    kCharAutolinkUrl,
    kCharAutolinkEmail,
    kCharAutolinkWww,
    kCharSuperscript,
    kCharQuote,
    kCharMath,
    kActiveCharCount
};

// List item flag used only while parsing: the list ends after this item.
// Callbacks never see it.
constexpr int kListItemEnd = 8;

}  // namespace mdengine

struct hoedown_document {
    hoedown_renderer md;
    hoedown_renderer_data data;
    unsigned int ext_flags;
    size_t max_nesting;
    int in_link_body;
    uint8_t active_char[256];
    mdengine::WorkBufferPool work[2];

    // Link references: a later definition of the same name wins.
    std::vector<mdengine::LinkReference> refs;
    std::unordered_map<unsigned int, size_t> ref_by_hash;

    // Footnotes: definitions in document order (the first of a name wins),
    // and those referenced, in order of first reference.
    std::vector<mdengine::Footnote*> footnotes_found;
    std::unordered_map<unsigned int, mdengine::Footnote*> footnote_by_hash;
    std::vector<mdengine::Footnote*> footnotes_used;

    // Remembered searches of the innermost inline span being parsed.
    mdengine::SpanScans* scans = nullptr;
    std::vector<uint32_t> visited_positions;  // reused by every closer search
    bool remember_scans = true;               // off only to check remembered searches against plain scans
};

namespace mdengine {

// --- character classes (ASCII, as the C locale sees them) ---
extern const uint8_t kCharClass[256];
enum : uint8_t { kClassAlpha = 1, kClassDigit = 2, kClassSpace = 4, kClassPunct = 8 };
inline bool IsAsciiAlpha(uint8_t c) {
    return kCharClass[c] & kClassAlpha;
}
inline bool IsAsciiAlnum(uint8_t c) {
    return kCharClass[c] & (kClassAlpha | kClassDigit);
}
inline bool IsAsciiSpace(uint8_t c) {
    return kCharClass[c] & kClassSpace;
}
inline bool IsAsciiPunct(uint8_t c) {
    return kCharClass[c] & kClassPunct;
}
// The parser's own notion of spacing: blank or line feed.
inline bool IsSpacing(uint8_t c) {
    return c == ' ' || c == '\n';
}
inline uint8_t LowerAscii(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c;
}

// The blanks, at most three, that open data[0, size): the indent behind
// which a block marker or a definition may stand.
inline size_t LeadingBlanks(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] != ' ') return 0;
    if (size == 1 || data[1] != ' ') return 1;
    return size == 2 || data[2] != ' ' ? 2 : 3;
}

// Offset of the first byte c at or after data[i], or size when there is none.
inline size_t FindByte(const uint8_t* data, size_t i, size_t size, uint8_t c) {
    if (i >= size) return size;
    const void* hit = std::memchr(data + i, c, size - i);
    return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - data) : size;
}

// The offset just past the line feed ending the line at data[i] (i < size),
// or size when the line has none.
inline size_t LineEndAfter(const uint8_t* data, size_t i, size_t size) {
    size_t lf = FindByte(data, i, size, '\n');
    return lf < size ? lf + 1 : size;
}

// --- buffer.cpp ---
// From this allocation size on, a buffer that must grow takes at least half
// its allocation more (still a whole number of units).
constexpr size_t kGeometricGrowthFrom = 65536;
// Every failed allocation ends here: "Allocation failed.\n" on standard
// error, then the process ends abnormally.
[[noreturn]] void AllocationFailed();

// --- document.cpp ---
hoedown_buffer* NewWorkBuffer(hoedown_document* doc, WorkBufferKind kind);
void ReleaseWorkBuffer(hoedown_document* doc, WorkBufferKind kind);
inline size_t CurrentNesting(const hoedown_document* doc) {
    return doc->work[kBlockWork].in_use + doc->work[kSpanWork].in_use;
}
// Reference names are matched by hash alone: hash = lower(byte) + hash * 65599
// over the name's bytes, modulo 2^32.
constexpr uint32_t kReferenceHashFactor = 65599;
unsigned int HashReferenceName(const uint8_t* name, size_t size);
const LinkReference* FindLinkReference(const hoedown_document* doc, const uint8_t* name, size_t size);
const LinkReference* FindLinkReferenceByHash(const hoedown_document* doc, unsigned int hash);
Footnote* FindFootnote(const hoedown_document* doc, const uint8_t* name, size_t size);
// Length of the line when it holds only blanks (counting its line feed), else 0.
size_t EmptyLineLength(const uint8_t* data, size_t size);

// --- block.cpp ---
void ParseBlock(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size);
void RenderFootnotes(hoedown_buffer* output, hoedown_document* doc);
// The lower-case block tag that `name` spells (ASCII case ignored), or null.
const char* FindBlockTag(const uint8_t* name, size_t size);

// --- inline.cpp ---
void ParseInline(hoedown_buffer* output, hoedown_document* doc, uint8_t* data, size_t size);
void SetActiveChars(hoedown_document* doc);
// Offset of the next unescaped `c` outside code spans and links, or 0.
// `scans`, when given, are those of the inline span that data ends with.
size_t FindEmphasisChar(const uint8_t* data, size_t size, uint8_t c, SpanScans* scans = nullptr);
bool IsEscaped(const uint8_t* data, size_t loc);

// --- autolink.cpp ---
bool IsSafeLink(const uint8_t* data, size_t size);
// Each scanner looks at `data` (the trigger character, or "www."), may look
// back up to `max_rewind` bytes, appends the link text to `link` and returns
// the length consumed after the trigger, with *rewind the bytes taken back.
size_t ScanWwwAutolink(size_t* rewind, hoedown_buffer* link, const uint8_t* data, size_t max_rewind, size_t size);
size_t ScanEmailAutolink(size_t* rewind, hoedown_buffer* link, const uint8_t* data, size_t max_rewind, size_t size);
size_t ScanUrlAutolink(size_t* rewind, hoedown_buffer* link, const uint8_t* data, size_t max_rewind, size_t size);

}  // namespace mdengine

#endif
