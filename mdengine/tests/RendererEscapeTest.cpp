// HTML and href escaping.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hoedown.h"

namespace {

// Html and HtmlSecure both call hoedown_escape_html and differ only in its last argument, 0 or 1;
// as the tables show, the secure form also writes '/' as &#47;.
enum class Escaper { Html, HtmlSecure, Href };

// Starts from a 4-byte buffer, which must grow for most inputs, and returns a copy of the buffer's
// contents.
std::string Escape(Escaper kind, const std::string& text) {
    hoedown_buffer* output = hoedown_buffer_new(4);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    switch (kind) {
        case Escaper::Html:
            hoedown_escape_html(output, data, text.size(), 0);
            break;
        case Escaper::HtmlSecure:
            hoedown_escape_html(output, data, text.size(), 1);
            break;
        case Escaper::Href:
            hoedown_escape_href(output, data, text.size());
            break;
    }
    std::string out(reinterpret_cast<const char*>(output->data), output->size);
    hoedown_buffer_free(output);
    return out;
}

struct EscapeCase {
    Escaper kind;
    std::string input;
    std::string expected;
};

class EscapeForms : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeForms, MatchesExpectedOutput) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(Escape(c.kind, c.input), c.expected);
}

// The strings with an embedded NUL are built with an explicit length of 5 so that the NUL is kept.
// HTML escaping passes NUL and UTF-8 bytes through unchanged. Href escaping percent-encodes bytes
// outside a kept set (control bytes, 0x7F, UTF-8 bytes, space and listed punctuation) and writes &
// as &amp; and ' as &#x27;.
const EscapeCase kCases[] = {
    {Escaper::Html, "plain text", "plain text"},
    {Escaper::Html, "", ""},
    {Escaper::Html, "<a href=\"x\">'&'</a>", "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
    {Escaper::HtmlSecure, "</a>", "&lt;&#47;a&gt;"},
    {Escaper::Html, std::string("a\0b\xC3\xA4", 5), std::string("a\0b\xC3\xA4", 5)},
    {Escaper::Html, "&&", "&amp;&amp;"},
    {Escaper::Href, "http://x.y/a-b_c.d?f=1;g=2#h@i!$*(),+:%41", "http://x.y/a-b_c.d?f=1;g=2#h@i!$*(),+:%41"},
    {Escaper::Href, "a b\"<>[\\]^`{|}~", "a%20b%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%7E"},
    {Escaper::Href, "?a=1&b='2'", "?a=1&amp;b=&#x27;2&#x27;"},
    {Escaper::Href, std::string("\x01\x7F\xC3\xA4\x00", 5), "%01%7F%C3%A4%00"},
};

INSTANTIATE_TEST_SUITE_P(Table, EscapeForms, ::testing::ValuesIn(kCases));

// Both escapers append after the "x" already in the buffer rather than overwriting it.
TEST(Escape, AppendsToExistingContent) {
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_buffer_puts(output, "x");
    hoedown_escape_html(output, reinterpret_cast<const uint8_t*>("<"), 1, 0);
    hoedown_escape_href(output, reinterpret_cast<const uint8_t*>(" "), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(output->data), output->size), "x&lt;%20");
    hoedown_buffer_free(output);
}

// The escaper, byte by byte, as the rule reads.
std::string EscapeHtmlByteByByte(const std::string& text, bool secure) {
    std::string out;
    // Only six characters are rewritten, and '/' only in secure mode; every other byte, including
    // NUL and bytes above 127, is copied unchanged.
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '/':
                out += secure ? "&#47;" : "/";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Runs of plain bytes are skipped many bytes at a time: every byte value at
// every place of a run, and random texts, escape as the byte-by-byte rule
// does.
TEST(Escape, HtmlEscapingMatchesTheByteByByteRule) {
    // 256 byte values are placed at each position 0 to 39 of a 41-byte run of 'a', in both the
    // plain and the secure mode.
    for (int value = 0; value < 256; value++) {
        for (size_t at = 0; at < 40; at++) {
            std::string text(41, 'a');
            text[at] = static_cast<char>(value);
            ASSERT_EQ(Escape(Escaper::Html, text), EscapeHtmlByteByByte(text, false)) << value << " at " << at;
            ASSERT_EQ(Escape(Escaper::HtmlSecure, text), EscapeHtmlByteByByte(text, true)) << value << " at " << at;
        }
    }
    std::mt19937 random(7);
    // Both bytes of the two-byte UTF-8 letter are separate entries, so random texts can hold split
    // sequences. sizeof minus one leaves out the terminating NUL.
    const char alphabet[] = "ab <>&\"'/\xC3\xA4\n";
    for (int round = 0; round < 2000; round++) {
        std::string text;
        size_t length = random() % 100;
        for (size_t i = 0; i < length; i++) text += alphabet[random() % (sizeof alphabet - 1)];
        ASSERT_EQ(Escape(Escaper::Html, text), EscapeHtmlByteByByte(text, false)) << text;
        ASSERT_EQ(Escape(Escaper::HtmlSecure, text), EscapeHtmlByteByByte(text, true)) << text;
    }
}

}  // namespace
