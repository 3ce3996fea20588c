/*
 * Checks the steps that prepare a Markdown body: splitting off YAML front matter and showing it as
 * a table, setting TeX math spans aside and putting them back, renaming <meta> start tags, and
 * cutting a large body into parts where top-level blocks start. Later parts come either as
 * <noscript class="quillon-later"> elements after the first part, or, through
 * PlaceLargeBodyInPartsFile, as one holder element plus a separate text of the later parts. An
 * empty result means the body is left as it is.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "MarkdownBody.h"

namespace quillon {
namespace {

// The opening fence must be the first line, after at most a UTF-8 mark: exactly three dashes with
// only trailing blanks. The closing fence is --- or ... at the start of a line. Without both
// fences, found is false and the markdown is the whole document.
TEST(SplitFrontMatter, FindsFencedYamlAtTheVeryStartOnly) {
    const struct {
        const char* name;
        std::string document;
        bool found;
        std::string yaml;
        std::string markdown;
    } cases[] = {
        {"closed by ---", "---\ntitle: A\n---\n# B\n", true, "title: A\n", "# B\n"},
        {"closed by ...", "---\r\na: 1\r\n...\r\ntext", true, "a: 1\r\n", "text"},
        {"after a UTF-8 mark", "\xEF\xBB\xBF---\na: 1\n---\n", true, "a: 1\n", ""},
        {"trailing blanks on fences", "--- \na: 1\n---\t\nx", true, "a: 1\n", "x"},
        {"empty front matter", "---\n---\nx", true, "", "x"},
        {"never closed: a rule", "---\na: 1\n", false, "", "---\na: 1\n"},
        {"not at the start", "\n---\na: 1\n---\n", false, "", "\n---\na: 1\n---\n"},
        {"four dashes", "----\na: 1\n---\n", false, "", "----\na: 1\n---\n"},
        {"indented closing fence", "---\na: 1\n ---\n", false, "", "---\na: 1\n ---\n"},
        {"empty document", "", false, "", ""},
    };
    for (const auto& c : cases) {
        const FrontMatterSplit split = SplitFrontMatter(c.document);
        EXPECT_EQ(split.found, c.found) << c.name;
        EXPECT_EQ(std::string(split.yaml), c.yaml) << c.name;
        EXPECT_EQ(std::string(split.markdown), c.markdown) << c.name;
    }
}

// Each key line becomes a row, split at its first colon. Indented lines and list lines join the
// previous row's value with ", ", outer quotes are dropped, and both key and value are
// HTML-escaped.
TEST(FrontMatterTable, RowsOfKeysAndEscapedValues) {
    const struct {
        const char* name;
        std::string yaml;
        std::string rows;
    } cases[] = {
        {"plain keys", "title: Guide\nversion: 2\n",
         "<tr><th>title</th><td>Guide</td></tr>\n<tr><th>version</th><td>2</td></tr>\n"},
        {"quotes dropped, colons kept", "title: \"A: B\"\n", "<tr><th>title</th><td>A: B</td></tr>\n"},
        {"list items joined", "tags:\n  - a\n  - 'b'\n", "<tr><th>tags</th><td>a, b</td></tr>\n"},
        {"nested lines joined", "author:\n  name: X\n  mail: y\n",
         "<tr><th>author</th><td>name: X, mail: y</td></tr>\n"},
        {"comments and blanks skipped", "# note\n\na: 1\n", "<tr><th>a</th><td>1</td></tr>\n"},
        {"markup escaped", "<b>: <script>x</script>\n",
         "<tr><th>&lt;b&gt;</th><td>&lt;script&gt;x&lt;/script&gt;</td></tr>\n"},
        {"a line before any key", "  - x\n", "<tr><th></th><td>x</td></tr>\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrontMatterTable(c.yaml),
                  "<table class=\"quillon-front-matter\">\n<tbody>\n" + c.rows + "</tbody>\n</table>\n")
            << c.name;
    }
}

// Each \( … \) or \[ … \] span is cut out and a token is left in its place. No span's text may
// remain in the html, and PutMathBack must restore the input byte for byte. A span holding a tag,
// an opener without a closer, or an input that already holds byte 0x1A sets nothing aside.
TEST(SetMathAside, TokensForMathSpansAndBackUnchanged) {
    const struct {
        const char* name;
        std::string html;
        std::size_t spans;
    } cases[] = {
        {"inline and display", "<p>a \\(x\\ y\\) b \\[\\begin{a} 1 \\\\ 2\\end{a}\\] c</p>", 2},
        {"no closer", "<p>\\(x</p>", 0},
        {"markup inside is no math", "<p>\\(a <em>b</em> c\\)</p>", 0},
        {"escapes that are no math", "<p>C:\\path \\\\ \\x</p>", 0},
        {"marker byte in the document", "<p>\x1A \\(x\\)</p>", 0},
        {"adjacent spans", "\\(a\\)\\(b\\)\\[c\\]", 3},
    };
    for (const auto& c : cases) {
        const MathSetAside aside = SetMathAside(c.html);
        EXPECT_EQ(aside.spans.size(), c.spans) << c.name;
        for (const std::string& span : aside.spans) EXPECT_EQ(aside.html.find(span), std::string::npos) << c.name;
        EXPECT_EQ(PutMathBack(aside.html, aside.spans), c.html) << c.name;
    }
}

// 2<<20 openers make 4 MiB of text, and the second input is about 2.3 MB of openers between tags,
// with no closer anywhere. The two-second bound checks that the search for a closer does not
// rescan the rest of the text for each opener.
TEST(SetMathAside, ManyOpenersWithoutClosersTakeOnePass) {
    const struct {
        const char* name;
        std::string html;
    } cases[] = {
        {"openers only",
         [] {
             std::string t;
             for (int i = 0; i < (2 << 20); ++i) t += "\\(";
             return t;
         }()},
        {"openers between tags",
         [] {
             std::string t;
             for (int i = 0; i < (1 << 18); ++i) t += "\\(\\[ x<b>";
             return t;
         }()},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const MathSetAside aside = SetMathAside(c.html);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(aside.spans.empty()) << c.name;
        EXPECT_LT(seconds, 2.0) << c.name;
    }
}

// As the cases show, a start tag is <meta in any letter case followed by a space, a newline, / or
// the end of the text. Only the tag name changes and the attributes are kept; <metadata> and the
// escaped &lt;meta&gt; are left alone.
TEST(NeutraliseMetaElements, RenamesMetaStartTagsInAnyCase) {
    const struct {
        std::string html;
        bool has;
        std::string result;
    } cases[] = {
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://x\">", true,
         "<quillon-inert-meta http-equiv=\"refresh\" content=\"0;url=http://x\">"},
        {"a<META\nHTTP-EQUIV=refresh>b<Meta/>", true,
         "a<quillon-inert-meta\nHTTP-EQUIV=refresh>b<quillon-inert-meta/>"},
        {"<metadata><p>&lt;meta&gt;</p>", false, "<metadata><p>&lt;meta&gt;</p>"},
        {"<meta", true, "<quillon-inert-meta"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasMetaElement(c.html), c.has) << c.html;
        EXPECT_EQ(NeutraliseMetaElements(c.html), c.result) << c.html;
    }
}

// The parts of a placed body, in order: the first as it stands, then the
// text of each <noscript> part.
std::vector<std::string> PartsOf(const std::string& placed) {
    const std::string open = "<noscript class=\"quillon-later\">";
    const std::string close = "</noscript>\n";
    std::vector<std::string> parts;
    // With no opener, at is npos, so the first part is the whole text and the loop does not run.
    std::size_t at = placed.find(open);
    parts.push_back(placed.substr(0, at));
    while (at != std::string::npos) {
        const std::size_t end = placed.find(close, at);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos) break;
        parts.push_back(placed.substr(at + open.size(), end - at - open.size()));
        // Each closer must be followed straight away by the next opener or by the end, so no text
        // lies between or after the parts.
        EXPECT_TRUE(end + close.size() == placed.size() || placed.compare(end + close.size(), open.size(), open) == 0);
        at = placed.find(open, end);
    }
    return parts;
}

// Repeats block until the text reaches bytes, so its size is at least bytes and less than bytes
// plus one block.
std::string Blocks(std::size_t bytes, const std::string& block) {
    std::string html;
    while (html.size() < bytes) html += block;
    return html;
}

TEST(PlaceLargeBodyInParts, LeavesASmallBodyAsItIs) {
    EXPECT_EQ(PlaceLargeBodyInParts(""), "");
    // A hundred bytes short of kLaterBodyBytes is too small to cut, so the result is empty.
    EXPECT_EQ(PlaceLargeBodyInParts(Blocks(kLaterBodyBytes - 100, "<p>text</p>\n\n")), "");
}

TEST(PlaceLargeBodyInParts, CutsALargeBodyWhereTopLevelBlocksStart) {
    // The block hides a <div> in a comment and blank lines inside a quote, a list item and code,
    // so a cut must follow the block structure and not every blank line.
    const std::string block =
        "<h2 id=\"x\">Part</h2>\n\n<blockquote>\n<p>quoted</p>\n\n<p>more</p>\n</blockquote>\n\n"
        "<ul>\n<li><p>a</p>\n\n<p>b</p></li>\n</ul>\n\n<!-- <div> "
        "-->\n\n<pre><code>x\n\n&lt;div&gt;\n</code></pre>\n\n";
    const std::string body = Blocks(kLaterBodyBytes * 3, block);
    const std::string placed = PlaceLargeBodyInParts(body);
    const std::vector<std::string> parts = PartsOf(placed);
    ASSERT_GE(parts.size(), 3u);
    std::string joined;
    for (const std::string& part : parts) joined += part;
    EXPECT_EQ(joined, body);
    // The first cut is at the first top-level place at or past kFirstPartBytes, within one block
    // of it.
    EXPECT_GE(parts[0].size(), kFirstPartBytes);
    EXPECT_LT(parts[0].size(), kFirstPartBytes + block.size());
    std::size_t offset = parts[0].size();
    for (std::size_t i = 1; i < parts.size(); offset += parts[i++].size()) {
        // Each part starts a top-level block: the cut is never inside the
        // quote, the list or the code.
        const std::string before = body.substr(0, offset);
        // The text before each cut ends in a blank line and has as many opening as closing
        // blockquote, ul and pre tags.
        EXPECT_EQ(before.substr(before.size() - 2), "\n\n");
        EXPECT_EQ(parts[i].substr(0, 1), "<");
        for (const char* tag : {"blockquote", "ul", "pre"}) {
            std::size_t opened = 0, closed = 0;
            for (std::size_t at = before.find(std::string("<") + tag); at != std::string::npos;
                 at = before.find(std::string("<") + tag, at + 1))
                ++opened;
            for (std::size_t at = before.find(std::string("</") + tag); at != std::string::npos;
                 at = before.find(std::string("</") + tag, at + 1))
                ++closed;
            EXPECT_EQ(opened, closed) << tag << " in part " << i;
        }
        if (i + 1 < parts.size()) {
            // Every later part except the last holds at least kLaterPartBytes.
            EXPECT_GE(parts[i].size(), kLaterPartBytes);
        }
    }
}

TEST(PlaceLargeBodyInParts, LeavesABodyWithoutATopLevelPlaceAsItIs) {
    // A container that never closes, or the parts' own element written in
    // the document: nothing is cut.
    EXPECT_EQ(PlaceLargeBodyInParts("<div>\n\n" + Blocks(kLaterBodyBytes * 2, "<p>text</p>\n\n")), "");
    EXPECT_EQ(PlaceLargeBodyInParts(Blocks(kLaterBodyBytes * 2, "<p>text</p>\n\n") + "<p>a</NoScript></p>\n\n"), "");
    // Blocks separated by a single newline give no blank line to cut at.
    EXPECT_EQ(PlaceLargeBodyInParts(Blocks(kLaterBodyBytes * 2, "<p>text</p>\n")), "");
}

// The holder follows the first part and lists each later part's size in data-bytes, separated by
// spaces, with & in the URL escaped as &amp;. partsText is overwritten with the later parts
// joined, not appended to, as its preset text checks.
TEST(PlaceLargeBodyInPartsFile, MovesTheLaterPartsToTheFileAndListsTheirSizes) {
    const std::string body =
        Blocks(kLaterBodyBytes * 3, "<h2>Part</h2>\n\n<ul>\n<li><p>a</p>\n\n<p>b</p></li>\n</ul>\n\n");
    const std::vector<std::string> parts = PartsOf(PlaceLargeBodyInParts(body));
    ASSERT_GE(parts.size(), 3u);
    std::string partsText = "earlier bytes are replaced";
    const std::string placed = PlaceLargeBodyInPartsFile(body, "http://page.example/a&b-parts.txt", partsText);
    std::string sizes;
    std::string rest;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        sizes += (i > 1 ? " " : "") + std::to_string(parts[i].size());
        rest += parts[i];
    }
    EXPECT_EQ(placed,
              parts[0] +
                  "<noscript class=\"quillon-later\" data-src=\"http://page.example/a&amp;b-parts.txt\" data-bytes=\"" +
                  sizes + "\"></noscript>\n");
    EXPECT_EQ(partsText, rest);
}

// Each body that PlaceLargeBodyInParts would leave gives an empty result here, with partsText
// untouched: one too small, one holding a <noscript> element, and one inside an unclosed <div>.
TEST(PlaceLargeBodyInPartsFile, LeavesWhatPlaceLargeBodyInPartsLeaves) {
    for (const std::string& body :
         std::vector<std::string>{Blocks(kLaterBodyBytes - 100, "<p>text</p>\n\n"),
                                  Blocks(kLaterBodyBytes * 2, "<p>text</p>\n\n") + "<noscript>x</noscript>\n\n",
                                  "<div>\n\n" + Blocks(kLaterBodyBytes * 2, "<p>text</p>\n\n")}) {
        std::string partsText = "untouched";
        EXPECT_EQ(PlaceLargeBodyInPartsFile(body, "http://page.example/p.txt", partsText), "");
        EXPECT_EQ(partsText, "untouched");
    }
}

}  // namespace
}  // namespace quillon
