// The parser's document level: the first pass (line endings, tabs, byte
// order mark, definitions), nesting bounds, renderers with missing
// callbacks, and inputs of arbitrary bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RenderMarkdown.h"
#include "hoedown.h"

namespace {

std::string Render(const std::string& markdown, unsigned extensions = 0, size_t max_nesting = 16) {
    return RenderMarkdown(markdown, extensions, max_nesting);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

struct DocumentCase {
    const char* name;
    std::string input;
    unsigned extensions;
    std::string expected;
};

class DocumentForms : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentForms, RenderAsExpected) {
    const DocumentCase& c = GetParam();
    EXPECT_EQ(Render(c.input, c.extensions), c.expected);
}

const unsigned kFootnotes = HOEDOWN_EXT_FOOTNOTES;

const DocumentCase kDocumentCases[] = {
    // line endings: LF, CR LF and a lone CR all end a line; a final CR is dropped
    {"crlf_paragraphs", "a\r\nb\r\n\r\nc", 0, "<p>a\nb</p>\n\n<p>c</p>\n"},
    {"lone_cr_paragraphs", "a\rb\r\rc\r", 0, "<p>a\nb</p>\n\n<p>c</p>\n"},
    // a byte order mark is not text
    {"bom", "\xEF\xBB\xBFtext", 0, "<p>text</p>\n"},
    // tabs stop every four columns, counting a UTF-8 sequence as one column
    {"tab_after_ascii", "    a\tb", 0, "<pre><code>a   b\n</code></pre>\n"},
    {"tab_after_utf8", "    \xC3\xA4\tb", 0, "<pre><code>\xC3\xA4   b\n</code></pre>\n"},
    {"tabs_in_crlf_lines", "    a\tb\r\n    \tc\r", 0, "<pre><code>a   b\n    c\n</code></pre>\n"},
    // a reference definition leaves a blank line behind; the last one of a name wins
    {"reference_last_wins", "[x]: /one\n[X]: /two\n\n[x]", 0, "<p><a href=\"/two\">x</a></p>\n"},
    {"reference_splits_paragraph", "a\n[x]: /u\nb", 0, "<p>a</p>\n\n<p>b</p>\n"},
    {"reference_needs_destination", "[x]:\n\n[x]", 0, "<p>[x]:</p>\n\n<p>[x]</p>\n"},
    // a definition starts a line, after at most three blanks, wherever the
    // lines before it hold brackets, tabs, carriage returns or a byte order mark
    {"reference_after_blanks", "a [x] [y] [z] [w]\n [x]: /1\n  [y]: /2\n   [z]: /3\n    [w]: /4\n", 0,
     "<p>a <a href=\"/2\">x</a> [z] [w]</p>\n\n<pre><code>[w]: /4\n</code></pre>\n"},
    {"reference_after_bracket_inside_line", "a [b] c\n[b]: /b\n", 0, "<p>a <a href=\"/b\">b</a> c</p>\n"},
    {"reference_after_tab_and_cr_lines", "[x]\n\tt\n[x]: /x\r[y]: /y\r\n[y]\n", 0,
     "<p><a href=\"/x\">x</a>\n    t</p>\n\n<p><a href=\"/y\">y</a></p>\n"},
    {"reference_after_bom", "\xEF\xBB\xBF[x]: /x\n[x]\n", 0, "<p><a href=\"/x\">x</a></p>\n"},
    // footnotes: numbered by first reference; a second reference stays text
    {"footnote_twice", "a[^n] b[^n]\n\n[^n]: note", kFootnotes,
     "<p>a<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> b[^n]</p>\n\n"
     "<div class=\"footnotes\">\n<hr>\n<ol>\n\n"
     "<li id=\"fn1\">\n<p>note&nbsp;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n"
     "</ol>\n</div>\n"},
    // a note referenced only from another note still joins the list, after it
    {"footnote_in_footnote", "x[^a]\n\n[^a]: see[^b]\n[^b]: inner", kFootnotes,
     "<p>x<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup></p>\n\n"
     "<div class=\"footnotes\">\n<hr>\n<ol>\n\n"
     "<li id=\"fn1\">\n<p>see<sup id=\"fnref2\"><a href=\"#fn2\" rel=\"footnote\">2</a></sup>&nbsp;"
     "<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n"
     "<li id=\"fn2\">\n<p>inner&nbsp;<a href=\"#fnref2\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n"
     "</ol>\n</div>\n"},
    // without the extension a note definition is a reference named "^n"
    {"footnote_without_extension", "a[^n]\n\n[^n]: note", 0, "<p>a<a href=\"note\">^n</a></p>\n"},
    // HTML blocks end at a closing tag followed by a blank line
    {"html_block_needs_blank_after", "<div>\n</div>\ntext\n</div>\n\nafter", 0,
     "<div>\n</div>\ntext\n</div>\n\n<p>after</p>\n"},
    // failing that, at the first closing tag that ends its line, wherever it stands
    {"html_block_text_after_end", "<div></div>\n`", 0, "<div></div>\n\n<p>`</p>\n"},
    {"html_block_cut_short_opener", "<pre </pre>\no", 0, "<pre </pre>\n\n<p>o</p>\n"},
    {"html_block_end_inside_line", "<pre>\n}</pre>\n\n</pre>\n", 0, "<pre>\n}</pre>\n\n<p></pre></p>\n"},
    {"html_block_indented_end_strict_skips", "<div>\n </div>\n\nx</div>\n\n", 0, "<div>\n </div>\n\nx</div>\n"},
    {"html_block_ins_needs_strict_end", "<ins>\n</ins>\ntext", 0, "<p><ins>\n</ins>\ntext</p>\n"},
    // a tilde in a destination is written as %7E
    {"tilde_in_inline_destination", "[](~)", 0, "<p><a href=\"%7E\"></a></p>\n"},
    {"tilde_in_reference_destination", "[3]\n[3]:~", 0, "<p><a href=\"%7E\">3</a></p>\n"},
    {"empty_input", "", 0, ""},
    {"only_newlines", "\n\n\r\n", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Parser, DocumentForms, ::testing::ValuesIn(kDocumentCases),
                         [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

TEST(ParserDocument, RenderingTwiceWithOneDocumentGivesTheSameOutput) {
    hoedown_renderer* renderer = hoedown_html_renderer_new(static_cast<hoedown_html_flags>(0), 0);
    hoedown_document* doc = hoedown_document_new(renderer, HOEDOWN_EXT_FOOTNOTES, 16);
    const std::string input = "[r] a[^1]\n\n[r]: /u\n[^1]: n\n";
    std::string outputs[2];
    for (std::string& out : outputs) {
        hoedown_buffer* output = hoedown_buffer_new(64);
        hoedown_document_render(doc, output, reinterpret_cast<const uint8_t*>(input.data()), input.size());
        out.assign(reinterpret_cast<const char*>(output->data), output->size);
        hoedown_buffer_free(output);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_NE(outputs[0].find("href=\"/u\""), std::string::npos);
    hoedown_document_free(doc);
    hoedown_html_renderer_free(renderer);
}

TEST(ParserDocument, InlineRenderingParsesNoBlocks) {
    hoedown_renderer* renderer = hoedown_html_renderer_new(static_cast<hoedown_html_flags>(0), 0);
    hoedown_document* doc = hoedown_document_new(renderer, static_cast<hoedown_extensions>(0), 16);
    const std::string input = "# *a*\r\n> b";
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_document_render_inline(doc, output, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(output->data), output->size), "# <em>a</em>\n&gt; b");
    hoedown_buffer_free(output);
    hoedown_document_free(doc);
    hoedown_html_renderer_free(renderer);
}

// Nesting stops at the limit: one level of quote per checked-out buffer,
// the innermost content dropped.  Beyond the engine's ceiling a larger
// limit changes nothing.
TEST(ParserDocument, NestingStopsAtTheLimitAndTheCeiling) {
    const std::string quotes(5000, '>');
    const struct {
        size_t limit;
        size_t levels;
    } cases[] = {{1, 2}, {16, 17}, {256, 257}, {100000, 257}};
    for (const auto& c : cases) {
        std::string html = Render(quotes + " deep\n", 0, c.limit);
        EXPECT_EQ(Count(html, "<blockquote>"), c.levels) << "limit " << c.limit;
        EXPECT_EQ(Count(html, "deep"), 0u) << "limit " << c.limit;
    }
}

// A renderer that records what the parser hands to its callbacks.
struct Trace {
    std::vector<int> list_flags;
    int blocks = 0;
};

Trace* TraceOf(const hoedown_renderer_data* data) {
    return static_cast<Trace*>(data->opaque);
}

TEST(ParserDocument, CallbacksSeeOnlyPublicListFlags) {
    Trace trace;
    hoedown_renderer renderer = {};
    renderer.opaque = &trace;
    renderer.list = [](hoedown_buffer*, const hoedown_buffer*, hoedown_list_flags flags,
                       const hoedown_renderer_data* data) { TraceOf(data)->list_flags.push_back(flags); };
    renderer.listitem = [](hoedown_buffer*, const hoedown_buffer*, hoedown_list_flags flags,
                           const hoedown_renderer_data* data) { TraceOf(data)->list_flags.push_back(flags); };
    hoedown_document* doc = hoedown_document_new(&renderer, static_cast<hoedown_extensions>(0), 16);
    // the blank line and the other kind of marker end the first list
    const std::string input = "- a\n- b\n\n1. c\n\n   d\n\nend\n";
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_document_render(doc, output, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    hoedown_buffer_free(output);
    hoedown_document_free(doc);
    ASSERT_EQ(trace.list_flags.size(), 5u);
    for (int flags : trace.list_flags) EXPECT_EQ(flags & ~(HOEDOWN_LIST_ORDERED | HOEDOWN_LI_BLOCK), 0);
    EXPECT_EQ(trace.list_flags[2], HOEDOWN_LI_BLOCK);  // the first list turned loose at its last item
    EXPECT_EQ(trace.list_flags[4], HOEDOWN_LIST_ORDERED | HOEDOWN_LI_BLOCK);
}

// A renderer with few callbacks: missing block callbacks drop the block,
// missing span callbacks leave the source text.
TEST(ParserDocument, MissingCallbacksAreSkipped) {
    hoedown_renderer renderer = {};
    renderer.paragraph = [](hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
        hoedown_buffer_puts(output, "P(");
        hoedown_buffer_put(output, content->data, content->size);
        hoedown_buffer_puts(output, ")");
    };
    renderer.double_emphasis = [](hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data*) {
        hoedown_buffer_puts(output, "B(");
        hoedown_buffer_put(output, content->data, content->size);
        hoedown_buffer_puts(output, ")");
        return 1;
    };
    hoedown_document* doc =
        hoedown_document_new(&renderer, static_cast<hoedown_extensions>(HOEDOWN_EXT_SPAN | HOEDOWN_EXT_BLOCK), 16);
    const std::string input =
        "# h\n\n*a* **b** ***c*** ~~d~~ `e` [f](g) ![h](i) <j> www.k.l m@n.op \"q\" ^r $$s$$ [^t]\n\n> quote\n\n"
        "| x |\n|---|\n| y |\n\n    code\n\n- item\n\n---\n";
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_document_render(doc, output, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(output->data), output->size),
              "P(*a* B(b) *B(c)* ~~d~~ `e` [f](g) ![h](i) <j> www.k.l m@n.op \"q\" ^r $$s$$ [^t])");
    hoedown_buffer_free(output);
    hoedown_document_free(doc);
}

// Any byte sequence renders; zero bytes and stray continuation bytes pass
// through.  Run under the sanitizers this also checks every read.
TEST(ParserDocument, ArbitraryBytesRender) {
    std::mt19937 random(7);
    const std::string alphabet = std::string("\0\t\r\n \\`*_~=^\"$[]()<>!:@&#|-+.1aw/", 34) + "\x80\xC3\xFF";
    for (int round = 0; round < 300; round++) {
        std::string input;
        size_t length = random() % 400;
        for (size_t i = 0; i < length; i++) input += alphabet[random() % alphabet.size()];
        for (unsigned ext :
             {0u, unsigned{HOEDOWN_EXT_BLOCK | HOEDOWN_EXT_SPAN | HOEDOWN_EXT_FLAGS | HOEDOWN_EXT_NEGATIVE}}) {
            std::string html = Render(input, ext, 1 + random() % 20);
            EXPECT_LE(html.size(), 64 * input.size() + 4096);
        }
    }
    EXPECT_EQ(Render(std::string("a\0b", 3)), std::string("<p>a\0b</p>\n", 11));
}

}  // namespace
