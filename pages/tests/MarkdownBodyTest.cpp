#include <gtest/gtest.h>

#include <chrono>

#include "MarkdownBody.h"

namespace quillon {
namespace {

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

}  // namespace
}  // namespace quillon
