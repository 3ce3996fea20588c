// The parser's span level: openers that never close render as text, and
// the searches a span remembers give the same results as plain scans.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RenderMarkdown.h"
#include "internal.h"

namespace {

const unsigned kAllExtensions = HOEDOWN_EXT_BLOCK | HOEDOWN_EXT_SPAN | HOEDOWN_EXT_FLAGS | HOEDOWN_EXT_NEGATIVE;

std::string Render(const std::string& markdown, unsigned extensions, bool remember_scans = true) {
    return RenderMarkdown(markdown, extensions, 16, remember_scans);
}

std::string Repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; i++) out += unit;
    return out;
}

struct UnclosedCase {
    const char* name;
    std::string unit;
    std::string escaped;  // the unit as the HTML text shows it
};

class UnclosedOpeners : public ::testing::TestWithParam<UnclosedCase> {};

// A long run of one opener that never closes is text, every copy of it.
TEST_P(UnclosedOpeners, RenderAsText) {
    const UnclosedCase& c = GetParam();
    EXPECT_EQ(Render(Repeat(c.unit, 500) + " x\n", kAllExtensions), "<p>" + Repeat(c.escaped, 500) + " x</p>\n");
}

const UnclosedCase kUnclosedCases[] = {
    {"open_brackets", "[", "["},
    {"link_destinations", "[a](", "[a]("},
    {"image_destinations", "![a](", "![a]("},
    {"reference_links", "[a][", "[a]["},
    {"titles", "[a](b 'c", "[a](b &#39;c"},
    {"tags", "<a ", "&lt;a "},
    {"autolinks", "<http://", "&lt;http://"},
    {"comments", "<!--", "&lt;!--"},
};

INSTANTIATE_TEST_SUITE_P(Parser, UnclosedOpeners, ::testing::ValuesIn(kUnclosedCases),
                         [](const ::testing::TestParamInfo<UnclosedCase>& info) { return info.param.name; });

// Rendering with and without the remembered searches agrees on documents
// dense in brackets, parentheses, quotes, angle brackets, backslashes and
// HTML blocks.
TEST(ParserInline, RememberedSearchesAgreeWithPlainScans) {
    std::mt19937 random(11);
    const char* pieces[] = {"[",       "]",        "(",    ")",   "<",       ">",      "\"",    "'",    " ",
                            "\\",      "`",        "a",    "!",   "^",       "-",      "--",    "<!--", "-->",
                            "http://", "[a]",      "[b]",  "(u)", "<b>",     "\n",     "*",     "_",    "x@y.z",
                            "\n<div>", "</div>\n", "\n\n", "<hr", "\n<del>", "</del>", "\n<!--"};
    const size_t piece_count = sizeof(pieces) / sizeof(pieces[0]);
    std::string definitions = "\n\n[a]: /a\n[b]: /b 'B'\n";
    for (int round = 0; round < 2000; round++) {
        std::string input;
        size_t length = 1 + random() % 60;
        for (size_t i = 0; i < length; i++) input += pieces[random() % piece_count];
        input += definitions;
        for (unsigned ext : {0u, kAllExtensions}) {
            ASSERT_EQ(Render(input, ext, true), Render(input, ext, false)) << "input: " << input;
        }
    }
}

// The same for HTML blocks, on documents made of lines that open and close
// block tags, comments and rules.
TEST(ParserInline, RememberedHtmlBlockSearchesAgreeWithPlainScans) {
    std::mt19937 random(3);
    const char* lines[] = {
        "<div>",  "</div>",       "<del>",        "</del>",  "<p class=x>", "</p>",        "text",        "",
        "",       "<!--",         "-->",          "<hr>",    "<hr",         "  </div>",    "</DIV> ",     "<ins>",
        "</ins>", "<ins>x</ins>", "<div>x</div>", "x</div>", "<div></div>", "<pre </pre>", "y</b></div>", " </ins>",
        "<pre>",  "}</pre>"};
    const size_t line_count = sizeof(lines) / sizeof(lines[0]);
    for (int round = 0; round < 3000; round++) {
        std::string input;
        size_t length = 1 + random() % 30;
        for (size_t i = 0; i < length; i++) input += std::string(lines[random() % line_count]) + "\n";
        ASSERT_EQ(Render(input, 0, true), Render(input, 0, false)) << "input: " << input;
    }
}

// Long link texts take their reference name's hash from the span's prefix
// hashes: nested brackets around texts of several lines, in mixed letter
// case, find the reference defined with the name in one line as plain
// hashing does.
TEST(ParserInline, LongLinkTextsFindTheirReferenceAsPlainHashingDoes) {
    std::mt19937 random(17);
    const char* words[] = {"a", "Bc", "DEF", "gh", "x", "Yz"};
    for (int round = 0; round < 200; round++) {
        std::string text, name;
        size_t length = 100 + random() % 2000;
        while (text.size() < length) {
            std::string word = words[random() % 6];
            text += word;
            name += word;
            switch (random() % 4) {
                case 0:  // a line feed after a blank is dropped from the name
                    text += " \n";
                    name += " ";
                    break;
                case 1:  // a line feed alone becomes a blank
                    text += "\n";
                    name += " ";
                    break;
                default:
                    text += " ";
                    name += " ";
            }
        }
        text += "end";
        name += "END";
        std::string depth(random() % 4, '[');
        std::string input =
            "x " + depth + "[" + text + "]" + std::string(depth.size(), ']') + "\n\n[" + name + "]: /u\n";
        std::string html = Render(input, 0, true);
        ASSERT_EQ(html, Render(input, 0, false)) << "input: " << input;
        ASSERT_NE(html.find("<a href=\"/u\">"), std::string::npos) << "input: " << input;
    }
}

// The emphasis-closer search with a span's remembered searches, called at
// increasing offsets as the parser does, against the plain search.
TEST(ParserInline, FindEmphasisCharWithScansMatchesPlainSearch) {
    std::mt19937 random(5);
    const std::string alphabet = "[]()`\\\"a *_\n";
    for (int round = 0; round < 3000; round++) {
        std::string text;
        size_t length = 1 + random() % 160;
        for (size_t i = 0; i < length; i++) text += alphabet[random() % alphabet.size()];
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        for (uint8_t c : {uint8_t(']'), uint8_t(')'), uint8_t('"'), uint8_t('*'), uint8_t('_')}) {
            mdengine::SpanScans scans;
            scans.begin = data;
            scans.end = data + text.size();
            std::vector<uint32_t> visited;
            scans.visited = &visited;
            for (size_t at = 0; at < text.size(); at++) {
                ASSERT_EQ(mdengine::FindEmphasisChar(data + at, text.size() - at, c, &scans),
                          mdengine::FindEmphasisChar(data + at, text.size() - at, c))
                    << "text: " << text << " from " << at << " for " << c;
            }
        }
    }
}

struct EmphasisCharCase {
    std::string text;
    char c;
    size_t expected;
};

TEST(ParserInline, FindEmphasisCharSkipsCodeSpansAndLinks) {
    const EmphasisCharCase cases[] = {
        {"ab*c", '*', 2},
        {"a\\*b*", '*', 4},           // an escaped closer does not count
        {"`*` *", '*', 4},            // nor one in a code span
        {"[*](u) *", '*', 7},         // nor one in a link
        {"[a] *", '*', 4},            // a bracket pair alone is skipped
        {"`* never closed", '*', 1},  // an unclosed code span yields its first closer
        {"*", '*', 0},                // found at the start reads as not found
        {"none", '*', 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdengine::FindEmphasisChar(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(),
                                             static_cast<uint8_t>(c.c)),
                  c.expected)
            << c.text;
    }
}

}  // namespace
