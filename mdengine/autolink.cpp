// Autolink scanning for the autolink extension: URLs with a scheme, bare
// "www." domains and e-mail addresses, and the safe-link test.
#include <cstring>

#include "internal.h"

namespace mdengine {
namespace {

// strchr() semantics: the terminating zero byte is part of every set.
inline bool InSet(const char* set, uint8_t c) {
    return c == 0 || std::strchr(set, c) != nullptr;
}

// Trims what cannot end a link: trailing punctuation, an entity such as
// "&amp;", and a closing bracket or quote left unbalanced inside it.  Any
// '<' ends the link first.
size_t TrimLinkEnd(const uint8_t* data, size_t link_end) {
    for (size_t i = 0; i < link_end; ++i)
        if (data[i] == '<') {
            link_end = i;
            break;
        }

    while (link_end > 0) {
        uint8_t last = data[link_end - 1];
        if (InSet("?!.,:", last)) {
            link_end--;
        } else if (last == ';' && link_end >= 2) {
            // The scan walks back over letters before the ';'. If at least one letter is skipped
            // and an '&' comes before them, the whole entity is dropped. For "x&amp;", link_end
            // goes from 6 to 1.
            size_t new_end = link_end - 2;
            while (new_end > 0 && IsAsciiAlpha(data[new_end])) new_end--;
            if (new_end < link_end - 2 && data[new_end] == '&')
                link_end = new_end;
            else
                link_end--;
        } else if (last == ';') {
            link_end--;
        } else {
            break;
        }
    }
    if (link_end == 0) return 0;

    // This step drops at most one closing character, and only when the kept link holds unequal
    // counts of openers and closers. "a(b))" has 1 and 2, so it becomes "a(b)". For quotes the
    // opener and closer are the same byte, so every quote counts as an opener and a trailing quote
    // is always dropped.
    uint8_t cclose = data[link_end - 1], copen = 0;
    switch (cclose) {
        case '"':
            copen = '"';
            break;
        case '\'':
            copen = '\'';
            break;
        case ')':
            copen = '(';
            break;
        case ']':
            copen = '[';
            break;
        case '}':
            copen = '{';
            break;
    }
    if (copen != 0) {
        size_t opening = 0, closing = 0;
        for (size_t i = 0; i < link_end; i++) {
            if (data[i] == copen)
                opening++;
            else if (data[i] == cclose)
                closing++;
        }
        if (closing != opening) link_end--;
    }
    return link_end;
}

// Length of the domain at data (letters, digits, '-', with '.' or ':'
// separators, at least one of them), or 0.  The last byte is never taken.
size_t DomainLength(const uint8_t* data, size_t size) {
    size_t i, separators = 0;
    if (size == 0 || !IsAsciiAlnum(data[0])) return 0;
    // When the loop ends without a break, i is size-1. For example, "a.b" of size 3 yields 2.
    for (i = 1; i + 1 < size; ++i) {
        if (InSet(".:", data[i]))
            separators++;
        else if (!IsAsciiAlnum(data[i]) && data[i] != '-')
            break;
    }
    // A name without '.' or ':', such as "localhost", gives 0.
    return separators ? i : 0;
}

bool StartsWithNoCase(const uint8_t* data, size_t size, const char* prefix, size_t len) {
    if (size < len) return false;
    // Only the data byte is lowered, so the prefix must already be lowercase.
    for (size_t i = 0; i < len; i++)
        if (LowerAscii(data[i]) != static_cast<uint8_t>(prefix[i])) return false;
    return true;
}

}  // namespace

bool IsSafeLink(const uint8_t* data, size_t size) {
    static const struct {
        const char* prefix;
        size_t len;
    } kSafe[] = {{"http://", 7}, {"https://", 8}, {"/", 1}, {"#", 1}, {"ftp://", 6}, {"mailto:", 7}};
    for (const auto& s : kSafe)
        if (size > s.len && StartsWithNoCase(data, size, s.prefix, s.len) && IsAsciiAlnum(data[s.len])) return true;
    return false;
}

size_t ScanWwwAutolink(size_t* rewind, hoedown_buffer* link, const uint8_t* data, size_t max_rewind, size_t size) {
    // When text lies before data, the byte just before it must be punctuation or a space. So
    // "awww.x.y" is not linked.
    if (max_rewind > 0 && !IsAsciiPunct(data[-1]) && !IsAsciiSpace(data[-1])) return 0;
    if (size < 4 || std::memcmp(data, "www.", 4) != 0) return 0;
    size_t link_end = DomainLength(data, size);
    if (link_end == 0) return 0;
    while (link_end < size && !IsAsciiSpace(data[link_end])) link_end++;
    link_end = TrimLinkEnd(data, link_end);
    if (link_end == 0) return 0;
    hoedown_buffer_put(link, data, link_end);
    *rewind = 0;
    return link_end;
}

size_t ScanEmailAutolink(size_t* rewind_p, hoedown_buffer* link, const uint8_t* data, size_t max_rewind, size_t size) {
    size_t rewind, link_end;
    int at_signs = 0, dots = 0;
    // The loop walks backwards over letters, digits and ".+-_", at most max_rewind bytes, to find
    // where the address starts before data.
    for (rewind = 0; rewind < max_rewind; ++rewind) {
        uint8_t c = data[-1 - static_cast<ptrdiff_t>(rewind)];
        if (IsAsciiAlnum(c) || InSet(".+-_", c)) continue;
        break;
    }
    if (rewind == 0) return 0;

    for (link_end = 0; link_end < size; ++link_end) {
        uint8_t c = data[link_end];
        if (IsAsciiAlnum(c)) continue;
        if (c == '@') {
            // a second '@' can only make the address invalid
            if (++at_signs > 1) return 0;
        } else if (c == '.' && link_end < size - 1) {
            dots++;
        } else if (c != '-' && c != '_') {
            break;
        }
    }
    // For "a" before data and data "@ex.com": one '@' and one dot are found, the scan ends at 7 on
    // the letter 'm', and the address is accepted.
    if (link_end < 2 || at_signs != 1 || dots == 0 || !IsAsciiAlpha(data[link_end - 1])) return 0;

    link_end = TrimLinkEnd(data, link_end);
    if (link_end == 0) return 0;
    // The buffer also gets the rewound bytes, while the return value counts only the bytes from
    // data on. The caller learns the rest through *rewind_p.
    hoedown_buffer_put(link, data - rewind, link_end + rewind);
    *rewind_p = rewind;
    return link_end;
}

size_t ScanUrlAutolink(size_t* rewind_p, hoedown_buffer* link, const uint8_t* data, size_t max_rewind, size_t size) {
    size_t rewind = 0;
    // data[1] and data[2] must be slashes. The scheme is the run of letters before data, and
    // IsSafeLink checks it together with the bytes that follow.
    if (size < 4 || data[1] != '/' || data[2] != '/') return 0;
    while (rewind < max_rewind && IsAsciiAlpha(data[-1 - static_cast<ptrdiff_t>(rewind)])) rewind++;
    if (!IsSafeLink(data - rewind, size + rewind)) return 0;

    size_t link_end = 3;  // "://"
    size_t domain_len = DomainLength(data + link_end, size - link_end);
    if (domain_len == 0) return 0;
    link_end += domain_len;
    while (link_end < size && !IsAsciiSpace(data[link_end])) link_end++;
    link_end = TrimLinkEnd(data, link_end);
    if (link_end == 0) return 0;
    hoedown_buffer_put(link, data - rewind, link_end + rewind);
    *rewind_p = rewind;
    return link_end;
}

}  // namespace mdengine
