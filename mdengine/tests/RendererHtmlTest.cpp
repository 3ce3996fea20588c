// The HTML and table-of-contents renderers, driven through their callbacks
// directly, the way the parser calls them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hoedown.h"

namespace {

// Owns a renderer, its output buffer and the content buffers a case hands in.
class Session {
public:
    // Takes ownership of the renderer, which is freed with hoedown_html_renderer_free. The
    // renderer's opaque pointer is copied into data_, because the callbacks look up their state
    // through the renderer data they are handed, just as the parser passes it.
    explicit Session(hoedown_renderer* renderer) : renderer_(renderer), out_(hoedown_buffer_new(16)) {
        data_.opaque = renderer_->opaque;
    }
    // Frees every content buffer handed out by Text, then the output buffer, then the renderer.
    ~Session() {
        for (hoedown_buffer* b : owned_) hoedown_buffer_free(b);
        hoedown_buffer_free(out_);
        hoedown_html_renderer_free(renderer_);
    }
    // Copying is deleted because two copies would free the same buffers and renderer twice.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Each call makes a new buffer that is kept until the session ends, so every pointer handed to
    // a callback stays valid for the whole case.
    const hoedown_buffer* Text(const std::string& text) {
        hoedown_buffer* b = hoedown_buffer_new(16);
        hoedown_buffer_put(b, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        owned_.push_back(b);
        return b;
    }
    const hoedown_renderer& R() const { return *renderer_; }
    hoedown_buffer* Out() { return out_; }
    const hoedown_renderer_data* Data() const { return &data_; }
    // Casts the opaque pointer to the HTML renderer's state; tests use it to install hooks after
    // creation.
    hoedown_html_renderer_state* State() { return static_cast<hoedown_html_renderer_state*>(renderer_->opaque); }
    std::string Output() const { return std::string(reinterpret_cast<const char*>(out_->data), out_->size); }

private:
    hoedown_renderer* renderer_;
    hoedown_buffer* out_;
    // Value-initialised, so every field other than opaque, which the constructor sets, is zero.
    hoedown_renderer_data data_{};
    std::vector<hoedown_buffer*> owned_;
};

// flags is cast to hoedown_html_flags and tocLevel becomes the renderer's second argument; calls
// drives the callbacks against a fresh Session.
struct RenderCase {
    const char* name;
    int flags;
    int tocLevel;
    std::function<void(Session&)> calls;
    std::string expected;
};

// Makes GoogleTest print the case name instead of the struct's raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class HtmlCallbacks : public ::testing::TestWithParam<RenderCase> {};

TEST_P(HtmlCallbacks, ProduceExpectedMarkup) {
    const RenderCase& c = GetParam();
    Session s(hoedown_html_renderer_new(static_cast<hoedown_html_flags>(c.flags), c.tocLevel));
    c.calls(s);
    EXPECT_EQ(s.Output(), c.expected);
}

// Kept as int so the flags can be OR-ed together in the table and cast once in the test.
const int kXhtml = HOEDOWN_HTML_USE_XHTML;
const int kHardWrap = HOEDOWN_HTML_HARD_WRAP;

const RenderCase kHtmlCases[] = {
    {"ParagraphTrimsLeadingSpace", 0, 0, [](Session& s) { s.R().paragraph(s.Out(), s.Text(" \n a & b"), s.Data()); },
     "<p>a & b</p>\n"},
    {"BlocksAfterOutputStartOnNewLine", 0, 0,
     [](Session& s) {
         // Only the first block is written without a leading line feed; later blocks are separated
         // from earlier output by one.
         s.R().paragraph(s.Out(), s.Text("a"), s.Data());
         s.R().hrule(s.Out(), s.Data());
         // A whitespace-only paragraph writes only the separating line feed, with no <p> element.
         s.R().paragraph(s.Out(), s.Text("  \n"), s.Data());
     },
     "<p>a</p>\n\n<hr>\n\n"},
    {"HardWrapBreaksInnerLinesOnly", kHardWrap, 0,
     [](Session& s) { s.R().paragraph(s.Out(), s.Text("a\nb\n\nc\n"), s.Data()); }, "<p>a<br>\nb<br>\n<br>\nc</p>\n"},
    {"HardWrapXhtml", kHardWrap | kXhtml, 0, [](Session& s) { s.R().paragraph(s.Out(), s.Text("a\nb"), s.Data()); },
     "<p>a<br/>\nb</p>\n"},
    {"XhtmlVoidElements", kXhtml, 0,
     [](Session& s) {
         // In XHTML mode void elements end in "/>". With a null title the image gets no title
         // attribute.
         s.R().hrule(s.Out(), s.Data());
         s.R().linebreak(s.Out(), s.Data());
         s.R().image(s.Out(), s.Text("i.png"), nullptr, s.Text("alt"), s.Data());
     },
     "<hr/>\n<br/>\n<img src=\"i.png\" alt=\"alt\"/>"},
    {"HeadersNumberedUpToTocLevel", 0, 2,
     [](Session& s) {
         // With tocLevel 2, only headers of level 2 or less get an id, and the counter advances
         // only for those: A is toc_0, B gets none, C is toc_1.
         s.R().header(s.Out(), s.Text("A"), 1, s.Data());
         s.R().header(s.Out(), s.Text("B"), 3, s.Data());
         s.R().header(s.Out(), s.Text("C"), 2, s.Data());
     },
     "<h1 id=\"toc_0\">A</h1>\n\n<h3>B</h3>\n\n<h2 id=\"toc_1\">C</h2>\n"},
    {"HeadersWithoutTocLevel", 0, 0, [](Session& s) { s.R().header(s.Out(), s.Text("A"), 1, s.Data()); },
     "<h1>A</h1>\n"},
    {"BlockcodeEscapesTextAndLanguage", 0, 0,
     [](Session& s) {
         // The language goes HTML-escaped into class="language-..."; a null language gives a bare
         // <code>.
         s.R().blockcode(s.Out(), s.Text("a<b>\n"), s.Text("c\"x"), s.Data());
         s.R().blockcode(s.Out(), s.Text("&\n"), nullptr, s.Data());
     },
     "<pre><code class=\"language-c&quot;x\">a&lt;b&gt;\n</code></pre>\n\n<pre><code>&amp;\n</code></pre>\n"},
    {"ListsAndItems", 0, 0,
     [](Session& s) {
         // The item's output is captured and the buffer is emptied by setting its size to 0, so
         // list can wrap it. The item's trailing blank lines are trimmed: "one\n\n" becomes
         // "<li>one</li>\n".
         s.R().listitem(s.Out(), s.Text("one\n\n"), static_cast<hoedown_list_flags>(0), s.Data());
         std::string items = s.Output();
         s.Out()->size = 0;
         s.R().list(s.Out(), s.Text(items), HOEDOWN_LIST_ORDERED, s.Data());
         s.R().list(s.Out(), s.Text("<li>x</li>\n"), static_cast<hoedown_list_flags>(0), s.Data());
     },
     "<ol>\n<li>one</li>\n</ol>\n\n<ul>\n<li>x</li>\n</ul>\n"},
    {"TableParts", 0, 0,
     [](Session& s) {
         // HEADER chooses <th> over <td>, and alignment flags add a style attribute; an empty row,
         // head, body or table still gets its opening and closing tags.
         s.R().table_cell(s.Out(), s.Text("h"), static_cast<hoedown_table_flags>(HOEDOWN_TABLE_HEADER), s.Data());
         s.R().table_cell(s.Out(), s.Text("l"), HOEDOWN_TABLE_ALIGN_LEFT, s.Data());
         s.R().table_cell(s.Out(), s.Text("c"), HOEDOWN_TABLE_ALIGN_CENTER, s.Data());
         s.R().table_cell(s.Out(), s.Text("r"),
                          static_cast<hoedown_table_flags>(HOEDOWN_TABLE_ALIGN_RIGHT | HOEDOWN_TABLE_HEADER), s.Data());
         s.R().table_row(s.Out(), s.Text(""), s.Data());
         s.R().table_header(s.Out(), s.Text(""), s.Data());
         s.R().table_body(s.Out(), s.Text(""), s.Data());
         s.R().table(s.Out(), s.Text(""), s.Data());
     },
     "<th>h</th>\n<td style=\"text-align: left\">l</td>\n<td style=\"text-align: center\">c</td>\n"
     "<th style=\"text-align: right\">r</th>\n<tr>\n</tr>\n\n<thead>\n</thead>\n\n<tbody>\n</tbody>\n\n"
     "<table>\n</table>\n"},
    {"BlockquoteAndBlockHtml", 0, 0,
     [](Session& s) {
         // blockhtml trims line feeds from both ends, and content made only of line feeds writes
         // nothing.
         s.R().blockquote(s.Out(), s.Text("<p>q</p>\n"), s.Data());
         s.R().blockhtml(s.Out(), s.Text("\n\n<div>x</div>\n\n"), s.Data());
         s.R().blockhtml(s.Out(), s.Text("\n\n"), s.Data());
     },
     "<blockquote>\n<p>q</p>\n</blockquote>\n\n<div>x</div>\n"},
    {"FootnoteBackLinkGoesBeforeFirstParagraphEnd", 0, 0,
     [](Session& s) {
         // The back link goes before the first "</p>" only, so the second paragraph gets none.
         // Content without a paragraph end, as in fn2, gets no link and is followed by "</li>";
         // with "<</p>", as in fn3, no link is added either and no line feed precedes "</li>".
         s.R().footnote_def(s.Out(), s.Text("<p>a</p>\n<p>b</p>\n"), 1, s.Data());
         s.R().footnote_def(s.Out(), s.Text("<pre><code>x</code></pre>\n"), 2, s.Data());
         s.R().footnote_def(s.Out(), s.Text("<</p>"), 3, s.Data());
     },
     "\n<li id=\"fn1\">\n<p>a&nbsp;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n<p>b</p>\n</li>\n"
     "\n<li id=\"fn2\">\n<pre><code>x</code></pre>\n</li>\n"
     "\n<li id=\"fn3\">\n<</p></li>\n"},
    {"FootnoteListAndReference", kXhtml, 0,
     [](Session& s) {
         // The reference number appears in both ids; footnotes wraps its content in a div holding
         // a rule, in XHTML form here, and an <ol>.
         s.R().footnote_ref(s.Out(), 12, s.Data());
         s.R().footnotes(s.Out(), s.Text("<li>n</li>"), s.Data());
     },
     "<sup id=\"fnref12\"><a href=\"#fn12\" rel=\"footnote\">12</a></sup>\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n<li>n</li>\n</ol>\n</div>\n"},
    {"Links", 0, 0,
     [](Session& s) {
         // The link is href-escaped (space to %20, & to &amp;) and the title HTML-escaped. A null
         // link gives href="" and a null title omits the attribute.
         s.R().link(s.Out(), s.Text("t"), s.Text("/a b?x=1&y"), s.Text("say \"hi\""), s.Data());
         s.R().link(s.Out(), s.Text(""), nullptr, nullptr, s.Data());
     },
     "<a href=\"/a%20b?x=1&amp;y\" title=\"say &quot;hi&quot;\">t</a><a href=\"\"></a>"},
    {"Autolinks", 0, 0,
     [](Session& s) {
         // EMAIL adds "mailto:" to the href; NORMAL text that starts with "mailto:" is shown
         // without it. Other URLs are percent-escaped in href and HTML-escaped in the visible
         // text.
         s.R().autolink(s.Out(), s.Text("a@b.c"), HOEDOWN_AUTOLINK_EMAIL, s.Data());
         s.R().autolink(s.Out(), s.Text("mailto:a@b.c"), HOEDOWN_AUTOLINK_NORMAL, s.Data());
         s.R().autolink(s.Out(), s.Text("http://x/<y>"), HOEDOWN_AUTOLINK_NORMAL, s.Data());
     },
     "<a href=\"mailto:a@b.c\">a@b.c</a><a href=\"mailto:a@b.c\">a@b.c</a>"
     "<a href=\"http://x/%3Cy%3E\">http://x/&lt;y&gt;</a>"},
    {"ImageWithTitle", 0, 0,
     [](Session& s) { s.R().image(s.Out(), s.Text("a.png"), s.Text("T&"), s.Text("<alt>"), s.Data()); },
     "<img src=\"a.png\" alt=\"&lt;alt&gt;\" title=\"T&amp;\">"},
    {"SpansWrapContent", 0, 0,
     [](Session& s) {
         // Each span callback wraps its content in one element; triple emphasis nests <em> inside
         // <strong>. Code spans and normal text are HTML-escaped.
         s.R().emphasis(s.Out(), s.Text("e"), s.Data());
         s.R().double_emphasis(s.Out(), s.Text("d"), s.Data());
         s.R().triple_emphasis(s.Out(), s.Text("t"), s.Data());
         s.R().underline(s.Out(), s.Text("u"), s.Data());
         s.R().highlight(s.Out(), s.Text("h"), s.Data());
         s.R().quote(s.Out(), s.Text("q"), s.Data());
         s.R().strikethrough(s.Out(), s.Text("s"), s.Data());
         s.R().superscript(s.Out(), s.Text("p"), s.Data());
         s.R().codespan(s.Out(), s.Text("<c>"), s.Data());
         s.R().normal_text(s.Out(), s.Text("\"n\""), s.Data());
     },
     "<em>e</em><strong>d</strong><strong><em>t</em></strong><u>u</u><mark>h</mark><q>q</q><del>s</del>"
     "<sup>p</sup><code>&lt;c&gt;</code>&quot;n&quot;"},
    {"Math", 0, 0,
     [](Session& s) {
         // The flag chooses the delimiters: 0 gives \( \), 1 gives \[ \]; the content is
         // HTML-escaped.
         s.R().math(s.Out(), s.Text("a<b"), 0, s.Data());
         s.R().math(s.Out(), s.Text("x"), 1, s.Data());
     },
     "\\(a&lt;b\\)\\[x\\]"},
    {"RawHtmlCopied", 0, 0, [](Session& s) { s.R().raw_html(s.Out(), s.Text("<b>"), s.Data()); }, "<b>"},
    {"RawHtmlSkipped", HOEDOWN_HTML_SKIP_HTML, 0, [](Session& s) { s.R().raw_html(s.Out(), s.Text("<b>"), s.Data()); },
     ""},
    {"RawHtmlEscapeWinsOverSkip", HOEDOWN_HTML_SKIP_HTML | HOEDOWN_HTML_ESCAPE, 0,
     [](Session& s) { s.R().raw_html(s.Out(), s.Text("<b>"), s.Data()); }, "&lt;b&gt;"},
};

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Table, HtmlCallbacks, ::testing::ValuesIn(kHtmlCases),
                         [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

// Empty or null content makes every span callback, and image and autolink with an empty link,
// return 0 and write nothing.
TEST(HtmlRenderer, EmptySpansAreLeftToTheParser) {
    Session s(hoedown_html_renderer_new(static_cast<hoedown_html_flags>(0), 0));
    using Span = int (*)(hoedown_buffer*, const hoedown_buffer*, const hoedown_renderer_data*);
    for (Span span : {s.R().emphasis, s.R().double_emphasis, s.R().triple_emphasis, s.R().underline, s.R().highlight,
                      s.R().quote, s.R().strikethrough, s.R().superscript}) {
        EXPECT_EQ(span(s.Out(), s.Text(""), s.Data()), 0);
        EXPECT_EQ(span(s.Out(), nullptr, s.Data()), 0);
    }
    EXPECT_EQ(s.R().image(s.Out(), s.Text(""), nullptr, nullptr, s.Data()), 0);
    EXPECT_EQ(s.R().autolink(s.Out(), s.Text(""), HOEDOWN_AUTOLINK_NORMAL, s.Data()), 0);
    EXPECT_EQ(s.Output(), "");
}

// The blockhtml callback is present only when neither SKIP_HTML nor ESCAPE is set; XHTML does not
// affect it. raw_html is set for all four flag values.
TEST(HtmlRenderer, HtmlBlocksAreLeftToSpansWhenSkippingOrEscaping) {
    for (int flags : {0, int(HOEDOWN_HTML_SKIP_HTML), int(HOEDOWN_HTML_ESCAPE), int(HOEDOWN_HTML_USE_XHTML)}) {
        hoedown_renderer* r = hoedown_html_renderer_new(static_cast<hoedown_html_flags>(flags), 0);
        bool keepsBlocks = !(flags & (HOEDOWN_HTML_SKIP_HTML | HOEDOWN_HTML_ESCAPE));
        EXPECT_EQ(r->blockhtml != nullptr, keepsBlocks) << flags;
        EXPECT_NE(r->raw_html, nullptr);
        hoedown_html_renderer_free(r);
    }
}

// The hook is installed on the state after creation; the lambda captures nothing, so it converts
// to a plain function pointer. Both link and autolink call it right after the href attribute.
TEST(HtmlRenderer, LinkAttributesHookWritesInsideTheTag) {
    Session s(hoedown_html_renderer_new(static_cast<hoedown_html_flags>(0), 0));
    s.State()->link_attributes = [](hoedown_buffer* output, const hoedown_buffer* url, const hoedown_renderer_data*) {
        hoedown_buffer_puts(output, " data-n=\"");
        hoedown_buffer_put(output, url->data, url->size);
        hoedown_buffer_puts(output, "\"");
    };
    s.R().link(s.Out(), s.Text("t"), s.Text("u"), nullptr, s.Data());
    s.R().autolink(s.Out(), s.Text("http://v"), HOEDOWN_AUTOLINK_NORMAL, s.Data());
    EXPECT_EQ(s.Output(), "<a href=\"u\" data-n=\"u\">t</a><a href=\"http://v\" data-n=\"http://v\">http://v</a>");
}

// The tag name must match exactly and in the same case, followed by '>' or whitespace; a line feed
// counts as whitespace. "<pre" and "<p" with nothing after them are not tags.
TEST(HtmlRenderer, IsTagRecognisesOpeningAndClosingTags) {
    struct Row {
        const char* text;
        const char* tag;
        hoedown_html_tag expected;
    } rows[] = {
        {"<pre>", "pre", HOEDOWN_HTML_TAG_OPEN},   {"<pre class=x>", "pre", HOEDOWN_HTML_TAG_OPEN},
        {"</pre>", "pre", HOEDOWN_HTML_TAG_CLOSE}, {"</pre\n>", "pre", HOEDOWN_HTML_TAG_CLOSE},
        {"<prex>", "pre", HOEDOWN_HTML_TAG_NONE},  {"<PRE>", "pre", HOEDOWN_HTML_TAG_NONE},
        {"<pre", "pre", HOEDOWN_HTML_TAG_NONE},    {"pre>", "pre", HOEDOWN_HTML_TAG_NONE},
        {"<p", "p", HOEDOWN_HTML_TAG_NONE},        {"<p>", "p", HOEDOWN_HTML_TAG_OPEN},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hoedown_html_is_tag(reinterpret_cast<const uint8_t*>(row.text), strlen(row.text), row.tag),
                  row.expected)
            << row.text;
    }
}

// ---- table of contents ------------------------------------------------------

std::string RenderToc(int nestingLevel, const std::vector<std::pair<int, std::string>>& headers) {
    // The TOC renderer is driven with only header calls and then the footer, which closes any
    // lists still open.
    Session s(hoedown_html_toc_renderer_new(nestingLevel));
    for (const auto& h : headers) s.R().header(s.Out(), s.Text(h.second), h.first, s.Data());
    s.R().doc_footer(s.Out(), 0, s.Data());
    return s.Output();
}

// The first header's level is the top level: A and D are top items, and B and C, one level deeper,
// go into a list nested in A's item.
TEST(TocRenderer, NestsHeadersRelativeToTheFirstOne) {
    EXPECT_EQ(RenderToc(6, {{2, "A"}, {3, "B"}, {3, "C"}, {2, "D"}}),
              "<ul>\n<li>\n<a href=\"#toc_0\">A</a>\n"
              "<ul>\n<li>\n<a href=\"#toc_1\">B</a>\n"
              "</li>\n<li>\n<a href=\"#toc_2\">C</a>\n"
              "</li>\n</ul>\n</li>\n<li>\n<a href=\"#toc_3\">D</a>\n"
              "</li>\n</ul>\n");
}

// B's level is above the first header's, so A's list is closed and B starts a new item one list
// further out; C then nests under B.
TEST(TocRenderer, HeaderAboveTheFirstClosesEveryListAndRestarts) {
    EXPECT_EQ(RenderToc(6, {{2, "A"}, {1, "B"}, {2, "C"}}),
              "<ul>\n<li>\n<a href=\"#toc_0\">A</a>\n"
              "</li>\n</ul>\n</li>\n<li>\n<a href=\"#toc_1\">B</a>\n"
              "<ul>\n<li>\n<a href=\"#toc_2\">C</a>\n"
              "</li>\n</ul>\n");
}

// With nesting level 2, the level-3 "x" is skipped and gets no number, so B is toc_1. A jump from
// level 1 to 3 opens two lists with an empty item between them. Nesting level 0 writes nothing.
TEST(TocRenderer, SkipsHeadersBelowTheLevelAndJumpsDepths) {
    EXPECT_EQ(
        RenderToc(2, {{1, "A"}, {3, "x"}, {2, "B"}}),
        "<ul>\n<li>\n<a href=\"#toc_0\">A</a>\n<ul>\n<li>\n<a href=\"#toc_1\">B</a>\n</li>\n</ul>\n</li>\n</ul>\n");
    EXPECT_EQ(RenderToc(6, {{1, "A"}, {3, "B"}}),
              "<ul>\n<li>\n<a href=\"#toc_0\">A</a>\n<ul>\n<li>\n<ul>\n<li>\n<a href=\"#toc_1\">B</a>\n"
              "</li>\n</ul>\n</li>\n</ul>\n</li>\n</ul>\n");
    EXPECT_EQ(RenderToc(0, {{1, "A"}}), "");
}

// Inside the TOC a link writes only its content and returns 1. Paragraph, code block, image and
// raw HTML callbacks are null, while normal_text is kept.
TEST(TocRenderer, LinksShowTheirTextOnlyAndOtherBlocksAreDropped) {
    Session s(hoedown_html_toc_renderer_new(3));
    EXPECT_EQ(s.R().link(s.Out(), s.Text("<em>t</em>"), s.Text("u"), nullptr, s.Data()), 1);
    EXPECT_EQ(s.Output(), "<em>t</em>");
    EXPECT_EQ(s.R().paragraph, nullptr);
    EXPECT_EQ(s.R().blockcode, nullptr);
    EXPECT_EQ(s.R().image, nullptr);
    EXPECT_EQ(s.R().raw_html, nullptr);
    EXPECT_NE(s.R().normal_text, nullptr);
}

// With the inline argument set to 1, the footer writes nothing, so the list and item opened for A
// stay open.
TEST(TocRenderer, FooterOfInlineRenderingLeavesListsOpen) {
    Session s(hoedown_html_toc_renderer_new(3));
    s.R().header(s.Out(), s.Text("A"), 1, s.Data());
    s.R().doc_footer(s.Out(), 1, s.Data());
    EXPECT_EQ(s.Output(), "<ul>\n<li>\n<a href=\"#toc_0\">A</a>\n");
}

}  // namespace
