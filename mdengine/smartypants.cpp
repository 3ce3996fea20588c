// SmartyPants: typographic punctuation for rendered HTML.
//
// The pass copies the HTML and replaces, in text outside tags, straight
// quotes by curly ones, "--" and "---" by dashes, "..." by an ellipsis,
// "(c)", "(r)", "(tm)" and the fractions 1/2, 1/4, 3/4 by their entities, and
// backslash escapes of punctuation by the bare character.  Tags are copied as
// they are; the content of pre, code, var, samp, kbd, math, script and style
// elements and of comments is copied untouched.
//
// A table gives each byte its handler (most bytes have none and are copied in
// runs).  A handler writes its output and returns how many bytes after the
// current one it consumed.  Bytes past the end of the input read as 0, which
// counts as a word boundary.
#include <array>
#include <cstring>

#include "hoedown.h"
#include "html_internal.h"
#include "internal.h"

namespace mdengine {
namespace {

struct QuoteState {
    bool inSingle = false;
    bool in_double = false;
};

// Input seen from one position: text[0] is the current byte, size counts it.
struct Cursor {
    const uint8_t* text;
    size_t size;
    uint8_t previous;  // the byte before text[0], 0 at the start

    uint8_t At(size_t k) const { return k < size ? text[k] : 0; }
    bool StartsWith(const char* s, size_t n) const { return size >= n && std::memcmp(text, s, n) == 0; }
};

using Handler = size_t (*)(hoedown_buffer* output, QuoteState& quotes, const Cursor& at);

uint8_t ToLowerAscii(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

// Space, ASCII punctuation and the end of the input separate words.
constexpr std::array<bool, 256> BuildBoundaryTable() {
    std::array<bool, 256> table{};
    table[0] = true;
    for (int c = 33; c <= 126; ++c) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        table[c] = !alnum;
    }
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
    return table;
}

constexpr std::array<bool, 256> kWordBoundary = BuildBoundaryTable();

bool IsWordBoundary(uint8_t c) {
    return kWordBoundary[c];
}

// Length of the single quote that starts the text, in any of the forms the
// HTML renderer or an author may have written it; 0 when there is none.
size_t SingleQuoteLength(const uint8_t* text, size_t size) {
    static const char* const kForms[] = {"'", "&#39;", "&#x27;", "&#X27;", "&apos;"};
    for (const char* form : kForms) {
        size_t n = std::strlen(form);
        if (size >= n && std::memcmp(text, form, n) == 0) return n;
    }
    return 0;
}

// Turns a quote that opens or closes a word into its curly form ("&lsquo;",
// "&rdquo;", ...).  An opening quote must follow a word boundary, a closing
// one must precede one; otherwise nothing is written and false returned.
bool PutCurlyQuote(hoedown_buffer* output, uint8_t previous, uint8_t next, char kind, bool& open) {
    if (open && !IsWordBoundary(next)) return false;
    if (!open && !IsWordBoundary(previous)) return false;
    uint8_t entity[7] = {'&', static_cast<uint8_t>(open ? 'r' : 'l'), static_cast<uint8_t>(kind), 'q', 'u', 'o', ';'};
    hoedown_buffer_put(output, entity, sizeof entity);
    open = !open;
    return true;
}

// A single quote whose last byte is at.text[0]; `quote` is the whole quote as
// written (one byte, or an entity ending at at.text[0]).
size_t HandleSingleQuoteAt(hoedown_buffer* output, QuoteState& quotes, const Cursor& at, const uint8_t* quote,
                           size_t quote_size) {
    if (at.size >= 2) {
        uint8_t first_letter = ToLowerAscii(at.text[1]);
        // Two single quotes make a double quote.
        size_t next_quote = SingleQuoteLength(at.text + 1, at.size - 1);
        if (next_quote > 0) {
            if (PutCurlyQuote(output, at.previous, at.At(1 + next_quote), 'd', quotes.in_double)) return next_quote;
        }
        // Contractions: Tom's, isn't, I'm, I'd.  The letter must end the word,
        // except when exactly one byte follows it in the input: that byte is
        // not looked at.
        if ((first_letter == 's' || first_letter == 't' || first_letter == 'm' || first_letter == 'd') &&
            (at.size == 3 || IsWordBoundary(at.At(2)))) {
            PutLiteral(output, "&rsquo;");
            return 0;
        }
        // you're, you'll, you've
        if (at.size >= 3) {
            uint8_t second_letter = ToLowerAscii(at.text[2]);
            if (((first_letter == 'r' && second_letter == 'e') || (first_letter == 'l' && second_letter == 'l') ||
                 (first_letter == 'v' && second_letter == 'e')) &&
                (at.size == 4 || IsWordBoundary(at.At(3)))) {
                PutLiteral(output, "&rsquo;");
                return 0;
            }
        }
    }
    if (PutCurlyQuote(output, at.previous, at.At(1), 's', quotes.inSingle)) return 0;
    hoedown_buffer_put(output, quote, quote_size);
    return 0;
}

size_t HandleSingleQuote(hoedown_buffer* output, QuoteState& quotes, const Cursor& at) {
    return HandleSingleQuoteAt(output, quotes, at, at.text, 1);
}

size_t HandleDoubleQuote(hoedown_buffer* output, QuoteState& quotes, const Cursor& at) {
    if (!PutCurlyQuote(output, at.previous, at.At(1), 'd', quotes.in_double)) PutLiteral(output, "&quot;");
    return 0;
}

// "&quot;" and the entity forms of the single quote are quotes too; "&#0;"
// is dropped.
size_t HandleAmpersand(hoedown_buffer* output, QuoteState& quotes, const Cursor& at) {
    if (at.StartsWith("&quot;", 6)) {
        if (PutCurlyQuote(output, at.previous, at.At(6), 'd', quotes.in_double)) return 5;
    }
    size_t quote = SingleQuoteLength(at.text, at.size);
    if (quote > 0) {
        Cursor last{at.text + (quote - 1), at.size - (quote - 1), at.previous};
        return (quote - 1) + HandleSingleQuoteAt(output, quotes, last, at.text, quote);
    }
    if (at.StartsWith("&#0;", 4)) return 3;
    hoedown_buffer_putc(output, '&');
    return 0;
}

size_t HandlePeriod(hoedown_buffer* output, QuoteState&, const Cursor& at) {
    if (at.size >= 3 && at.text[1] == '.' && at.text[2] == '.') {
        PutLiteral(output, "&hellip;");
        return 2;
    }
    if (at.size >= 5 && at.text[1] == ' ' && at.text[2] == '.' && at.text[3] == ' ' && at.text[4] == '.') {
        PutLiteral(output, "&hellip;");
        return 4;
    }
    hoedown_buffer_putc(output, at.text[0]);
    return 0;
}

// Two backticks open or close a double quote.
size_t HandleBacktick(hoedown_buffer* output, QuoteState& quotes, const Cursor& at) {
    if (at.size >= 2 && at.text[1] == '`') {
        if (PutCurlyQuote(output, at.previous, at.At(2), 'd', quotes.in_double)) return 1;
    }
    hoedown_buffer_putc(output, at.text[0]);
    return 0;
}

// Fractions standing as words of their own; "1/4th" and "3/4ths" count too.
size_t HandleDigit(hoedown_buffer* output, QuoteState&, const Cursor& at) {
    if (IsWordBoundary(at.previous) && at.size >= 3 && at.text[1] == '/') {
        uint8_t numerator = at.text[0];
        uint8_t denominator = at.text[2];
        bool word_ends = at.size == 3 || IsWordBoundary(at.text[3]);
        if (numerator == '1' && denominator == '2' && word_ends) {
            PutLiteral(output, "&frac12;");
            return 2;
        }
        if (numerator == '1' && denominator == '4' &&
            (word_ends || (at.size >= 5 && ToLowerAscii(at.text[3]) == 't' && ToLowerAscii(at.text[4]) == 'h'))) {
            PutLiteral(output, "&frac14;");
            return 2;
        }
        if (numerator == '3' && denominator == '4' &&
            (word_ends || (at.size >= 6 && ToLowerAscii(at.text[3]) == 't' && ToLowerAscii(at.text[4]) == 'h' &&
                           ToLowerAscii(at.text[5]) == 's'))) {
            PutLiteral(output, "&frac34;");
            return 2;
        }
    }
    hoedown_buffer_putc(output, at.text[0]);
    return 0;
}

size_t HandleDash(hoedown_buffer* output, QuoteState&, const Cursor& at) {
    if (at.size >= 3 && at.text[1] == '-' && at.text[2] == '-') {
        PutLiteral(output, "&mdash;");
        return 2;
    }
    if (at.size >= 2 && at.text[1] == '-') {
        PutLiteral(output, "&ndash;");
        return 1;
    }
    hoedown_buffer_putc(output, at.text[0]);
    return 0;
}

size_t HandleParenthesis(hoedown_buffer* output, QuoteState&, const Cursor& at) {
    if (at.size >= 3) {
        uint8_t t1 = ToLowerAscii(at.text[1]);
        uint8_t t2 = ToLowerAscii(at.text[2]);
        if (t1 == 'c' && t2 == ')') {
            PutLiteral(output, "&copy;");
            return 2;
        }
        if (t1 == 'r' && t2 == ')') {
            PutLiteral(output, "&reg;");
            return 2;
        }
        if (at.size >= 4 && t1 == 't' && t2 == 'm' && at.text[3] == ')') {
            PutLiteral(output, "&trade;");
            return 3;
        }
    }
    hoedown_buffer_putc(output, at.text[0]);
    return 0;
}

// A backslash before \ " ' . - ` keeps that character from being changed
// and is itself dropped; before anything else it stays.
size_t HandleBackslash(hoedown_buffer* output, QuoteState&, const Cursor& at) {
    switch (at.At(1)) {
        case '\\':
        case '"':
        case '\'':
        case '.':
        case '-':
        case '`':
            hoedown_buffer_putc(output, at.text[1]);
            return 1;
        default:
            hoedown_buffer_putc(output, '\\');
            return 0;
    }
}

// Appends at most `want` bytes of the cursor's text; a construct cut off by
// the end of the input is copied up to that end.
void PutClamped(hoedown_buffer* output, const Cursor& at, size_t want) {
    hoedown_buffer_put(output, at.text, want < at.size ? want : at.size);
}

// A tag is copied as it stands.  A comment is copied through its "-->" and
// the one byte after it.  The opening tag of an element whose content must
// not change is copied together with that content and the closing tag.
size_t HandleTag(hoedown_buffer* output, QuoteState&, const Cursor& at) {
    static const char* const kVerbatimElements[] = {"pre", "code", "var", "samp", "kbd", "math", "script", "style"};
    const uint8_t* text = at.text;
    size_t size = at.size;
    size_t i = 0;

    if (size > 4 && std::memcmp(text, "<!--", 4) == 0) {
        i = 4;
        while (i + 3 < size && std::memcmp(text + i, "-->", 3) != 0) ++i;
        i += 3;
        PutClamped(output, at, i + 1);
        return i;
    }

    i = FindByte(text, 0, size, '>');

    // Only a tag whose name starts like a verbatim element can be one.
    uint8_t first = size > 1 ? text[1] : 0;
    for (const char* element : kVerbatimElements) {
        if (static_cast<uint8_t>(element[0]) != first) continue;
        if (hoedown_html_is_tag(text, size, element) != HOEDOWN_HTML_TAG_OPEN) continue;
        for (;;) {
            i = FindByte(text, i, size, '<');
            if (i == size) break;
            if (hoedown_html_is_tag(text + i, size - i, element) == HOEDOWN_HTML_TAG_CLOSE) break;
            ++i;
        }
        i = FindByte(text, i, size, '>');
        break;
    }

    PutClamped(output, at, i + 1);
    return i;
}

constexpr std::array<Handler, 256> BuildHandlerTable() {
    std::array<Handler, 256> table{};
    table['-'] = HandleDash;
    table['('] = HandleParenthesis;
    table['\''] = HandleSingleQuote;
    table['"'] = HandleDoubleQuote;
    table['&'] = HandleAmpersand;
    table['.'] = HandlePeriod;
    table['1'] = HandleDigit;
    table['3'] = HandleDigit;
    table['<'] = HandleTag;
    table['`'] = HandleBacktick;
    table['\\'] = HandleBackslash;
    return table;
}

constexpr std::array<Handler, 256> kHandlers = BuildHandlerTable();

void ApplySmartypants(hoedown_buffer* output, const uint8_t* text, size_t size) {
    QuoteState quotes;
    // Entities make the output a little longer than the input.  Reserving an
    // eighth more up front spares a large output the many small reallocations
    // of a buffer that grows in small units; pages never written cost nothing.
    size_t reserve = size + size / 8 + 64;
    if (reserve > size) hoedown_buffer_grow(output, output->size + reserve);
    size_t i = 0;
    while (i < size) {
        size_t run = i;
        while (i < size && !kHandlers[text[i]]) ++i;
        if (i > run) hoedown_buffer_put(output, text + run, i - run);
        if (i >= size) break;
        Cursor at{text + i, size - i, i ? text[i - 1] : static_cast<uint8_t>(0)};
        i += kHandlers[text[i]](output, quotes, at) + 1;
    }
}

}  // namespace
}  // namespace mdengine

extern "C" void hoedown_html_smartypants(hoedown_buffer* output, const uint8_t* data, size_t size) {
    if (!output || !data) return;
    mdengine::ApplySmartypants(output, data, size);
}
