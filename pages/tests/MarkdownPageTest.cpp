/*
 * Tests the building of an HTML page from a Markdown document. Each fixture test writes settings,
 * a template at plugin/markdown/loader.html and a document into a PageTestFolder, then compares
 * the built page with the template filled by hand. The fixture's Build also checks that
 * BuildMarkdownPage and BuildMarkdownPageUtf8 agree on every call. The cases cover how the
 * document's encoding chooses the meta tag, how UseSmartypants and HoedownArgs are read and
 * reported, how placeholders are filled, that nothing is cached between builds, and concurrent
 * builds. Plain tests check the helpers ReadSmartypantsSwitch, SplitHoedownArgs, HoedownArgsNotice
 * and EscapeHtml directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>

#include "MarkdownPage.h"
#include "MarkdownRun.h"
#include "PageTestFolder.h"

namespace quillon {
namespace {

// The meta tag the page receives when the document holds non-ASCII text; in the cases below,
// documents with only ASCII text get an empty string in its place.
constexpr char kMeta[] = "<meta charset='utf-8'>";
// Every placeholder sits inside its own marker, so Page can rebuild the expected page from three
// strings, and a value landing in the wrong place shows up as a mismatch.
constexpr char kTemplate[] = "M[__META__]C[__CSS_NAME__]B[__MARKDOWN_BODY__]";

// Produces little-endian UTF-16 led by the byte-order mark FF FE, writing each unit's low byte
// before its high byte; for example, u'é' (0x00E9) becomes E9 00.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Settings of section "Markdown" with the given lines, a template and a
// document; returns the built page as UTF-8.
class MarkdownPageTest : public ::testing::Test {
protected:
    // The lines are placed under a "[Markdown]" header, so each one is a key of that section.
    // Passing std::nullopt for the template or the document deletes that file, which lets the
    // tests cover missing files.
    std::string Build(const std::string& markdownLines, const std::optional<std::string>& document,
                      const std::optional<std::string>& templateText = std::string(kTemplate)) {
        folder_.LoadSettings("[Markdown]\n" + markdownLines);
        if (templateText) {
            folder_.Write("plugin/markdown/loader.html", *templateText);
        } else {
            folder_.Remove("plugin/markdown/loader.html");
        }
        if (document) {
            folder_.Write("docs/doc.md", *document);
        } else {
            folder_.Remove("docs/doc.md");
        }
        const std::u16string page = BuildMarkdownPage(folder_.Path("docs/doc.md"));
        // The UTF-8 form is the same page before its conversion.
        EXPECT_EQ(Utf8ToUtf16(BuildMarkdownPageUtf8(folder_.Path("docs/doc.md"))), page);
        return Utf16ToUtf8(page);
    }

    // Must stay in step with kTemplate: meta first, then the style-sheet name, then the body.
    static std::string Page(const std::string& meta, const std::string& css, const std::string& body) {
        return "M[" + meta + "]C[" + css + "]B[" + body + "]";
    }

    PageTestFolder folder_;
};

// Meta is chosen from the content, not from the byte-order mark: UTF-16 holding only ASCII gets no
// meta. Bytes that are not valid UTF-8 are decoded as a code page, so 0xE9 becomes é and 0x80
// becomes €. The document with a zero byte needs its explicit length of 7, or the string would
// stop at that zero byte.
TEST_F(MarkdownPageTest, MetaFollowsTheDocumentEncoding) {
    const struct {
        const char* name;
        std::optional<std::string> document;
        std::string meta;
        std::string body;
    } cases[] = {
        {"ASCII", std::string("*a*\n"), "", "<p><em>a</em></p>\n"},
        {"UTF-8 without mark", std::string("caf\xC3\xA9\n"), kMeta, "<p>caf\xC3\xA9</p>\n"},
        {"UTF-8 with mark", std::string("\xEF\xBB\xBF# caf\xC3\xA9\n"), kMeta, "<h1>caf\xC3\xA9</h1>\n"},
        {"UTF-16 with mark, outside ASCII", Utf16Le(u"# café\n"), kMeta, "<h1>caf\xC3\xA9</h1>\n"},
        {"UTF-16 with mark, ASCII only", Utf16Le(u"# cafe\n"), "", "<h1>cafe</h1>\n"},
        {"8-bit code page, decoded", std::string("caf\xE9 \x80\n"), kMeta, "<p>caf\xC3\xA9 \xE2\x82\xAC</p>\n"},
        {"zero byte ends the document", std::string("a\0\n# b\n", 7), "", "<p>a</p>\n"},
        {"empty document", std::string(), "", ""},
        {"missing document", std::nullopt, "", ""},
    };
    // Turning SmartyPants off keeps the punctuation pass out of the way, so only the encoding
    // affects each page.
    for (const auto& c : cases) {
        EXPECT_EQ(Build("UseSmartypants=0\nCSS=s.css\n", c.document), Page(c.meta, "s.css", c.body)) << c.name;
    }
}

// The value is read as a leading decimal integer, and any nonzero result switches the pass on. So
// "2x" reads as 2, while "0x5" reads as 0 because reading stops at the x. "\t 00" reads as 0 after
// skipping the leading white space.
TEST_F(MarkdownPageTest, UseSmartypantsSwitchesThePunctuationPass) {
    const std::string document = "\"a\" -- b\n";
    const std::string plain = Page("", "", "<p>&quot;a&quot; -- b</p>\n");
    const std::string smart = Page("", "", "<p>&ldquo;a&rdquo; &ndash; b</p>\n");
    const struct {
        std::string value;
        std::string page;
    } cases[] = {
        {"1", smart}, {"-1", smart},  {"2x", smart}, {" +7", smart},   {"2147483647", smart},
        {"0", plain}, {"0x5", plain}, {"-0", plain}, {"\t 00", plain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Build("UseSmartypants=" + c.value + "\n", document), c.page) << c.value;
    }
}

// A missing key, an empty value or a value with no leading digits throws invalid_argument, while
// values outside int throw out_of_range. After each failed build, the lock must be free and both
// output slots must be null.
TEST_F(MarkdownPageTest, UnreadableUseSmartypantsFailsTheBuildAndFreesTheLock) {
    const struct {
        std::string lines;
        bool outOfRange;
    } cases[] = {
        {"", false},
        {"UseSmartypants=\n", false},
        {"UseSmartypants=x\n", false},
        {"UseSmartypants=+\n", false},
        {"UseSmartypants=- 1\n", false},
        {"UseSmartypants=2147483648\n", true},
        {"UseSmartypants=-2147483649\n", true},
        {"UseSmartypants=99999999999999999999999\n", true},
    };
    for (const auto& c : cases) {
        if (c.outOfRange) {
            EXPECT_THROW(Build(c.lines, std::string("*a*\n")), std::out_of_range) << c.lines;
        } else {
            EXPECT_THROW(Build(c.lines, std::string("*a*\n")), std::invalid_argument) << c.lines;
        }
        // try_lock succeeds only if the failed build released MarkdownRunLock; the lock it takes
        // here is handed to slots below.
        ASSERT_TRUE(MarkdownRunLock().try_lock()) << c.lines;
        MarkdownRunSlots slots(std::adopt_lock);  // releases the lock
        EXPECT_EQ(slots.RenderedHtml(), nullptr);
        EXPECT_EQ(slots.SmartyHtml(), nullptr);
    }
    // The failure also holds when the renderer had nothing to render.
    EXPECT_THROW(Build("HoedownArgs=--version\n", std::string("*a*\n")), std::invalid_argument);
}

// These cases run with --math and SmartyPants on. Front matter becomes a table, and TeX between $$
// is rewritten with \( \) delimiters while its quotes and dashes stay plain. Quotes outside the
// TeX are curled, and a meta element in the document is renamed so it has no effect.
TEST_F(MarkdownPageTest, FrontMatterMathAndMetaAroundTheRuns) {
    const struct {
        const char* name;
        std::string document;
        std::string body;
    } cases[] = {
        {"front matter as a table", "---\ntitle: T\n---\n# H\n",
         "<table class=\"quillon-front-matter\">\n<tbody>\n<tr><th>title</th><td>T</td></tr>\n</tbody>\n</table>\n"
         "<h1>H</h1>\n"},
        {"TeX untouched by SmartyPants, text around it is not", "\"q\" $$a \\\\ b\\ c -- \"d\"$$\n",
         "<p>&ldquo;q&rdquo; \\(a \\\\ b\\ c -- &quot;d&quot;\\)</p>\n"},
        {"meta refresh inert", "<meta http-equiv=\"refresh\" content=\"0;url=x\">\n\ntext\n",
         "<p><quillon-inert-meta http-equiv=\"refresh\" content=\"0;url=x\"></p>\n\n<p>text</p>\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Build("HoedownArgs=--math\nUseSmartypants=1\n", c.document), Page("", "", c.body)) << c.name;
    }
}

// Only the file name, not its folder, fills __DOCUMENT_NAME__, with &, < and > escaped.
TEST_F(MarkdownPageTest, DocumentNameIsEscapedIntoItsPlaceholder) {
    folder_.Write("docs/a&<b>.md", "x\n");
    folder_.LoadSettings("[Markdown]\nUseSmartypants=0\n");
    folder_.Write("plugin/markdown/loader.html", "<title>__DOCUMENT_NAME__</title>");
    EXPECT_EQ(Utf16ToUtf8(BuildMarkdownPage(folder_.Path("docs/a&<b>.md"))), "<title>a&amp;&lt;b&gt;.md</title>");
}

// Leading white space of all six kinds is skipped, an optional sign is read, and then digits are
// read up to the first non-digit. Leading zeros do not cause an overflow. The lowest int is
// written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
TEST(ReadSmartypantsSwitchTest, ReadsALeadingDecimalInteger) {
    const struct {
        std::string value;
        int number;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"-1", -1},
        {"+12", 12},
        {" \t\n\v\f\r42", 42},
        {"7 apples", 7},
        {"0x5", 0},
        {"00000000000000000000000042", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadSmartypantsSwitch(c.value), c.number) << c.value;
    // "\x01" "1" is written as two literals because "\x011" would read as one hex escape; the
    // control byte is not white space, so it counts as an unreadable value.
    for (const std::string value : {"", " ", "x1", "+", "-", "+-1", " - 1",
                                    "\x01"
                                    "1"}) {
        EXPECT_THROW(ReadSmartypantsSwitch(value), std::invalid_argument) << value;
    }
    // Each value lies just outside int, at 2^31, -2^31 - 1 and 2^32, or far beyond it.
    for (const std::string value : {"2147483648", "-2147483649", "4294967296", "-99999999999999999999999"}) {
        EXPECT_THROW(ReadSmartypantsSwitch(value), std::out_of_range) << value;
    }
}

// Quotes and backslashes do not group or escape anything. The byte 0xA0 is not white space, so it
// stays inside its word.
TEST(SplitHoedownArgsTest, SplitsAtWhiteSpaceOnly) {
    using Words = std::vector<std::string>;
    const struct {
        std::string value;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t\r\n", {}},
        {"--tables  --fenced-code", {"--tables", "--fenced-code"}},
        {"\t-t\v3\f--x\r\n", {"-t", "3", "--x"}},
        {"\"a b\" 'c\\ d'", {"\"a", "b\"", "'c\\", "d'"}},
        {"\xC3\xA9\xA0x", {"\xC3\xA9\xA0x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitHoedownArgs(c.value), c.words) << c.value;
}

// Without --tables the pipes stay a paragraph. White space around and between the words does not
// stop them from taking effect.
TEST_F(MarkdownPageTest, HoedownArgsReachTheRenderer) {
    const std::string table = "|a|\n|---|\n|1|\n";
    EXPECT_EQ(Build("UseSmartypants=0\n", table), Page("", "", "<p>|a|\n|---|\n|1|</p>\n"));
    const std::string withTables = Build("UseSmartypants=0\nHoedownArgs= --tables\t --fenced-code \n", table);
    EXPECT_NE(withTables.find("<table>"), std::string::npos) << withTables;

    // Exactly kMaxHoedownArgsWords words are still used; one word more replaces the body with the
    // notice that states the limit.
    std::string many = "UseSmartypants=0\nHoedownArgs=";
    for (std::size_t i = 0; i < kMaxHoedownArgsWords; ++i) many += " --tables";
    const std::string full = Build(many + "\n", table);
    EXPECT_NE(full.find("<table>"), std::string::npos) << "511 words are used";
    const std::string refused = Build(many + " --tables\n", table);
    EXPECT_EQ(refused, Page("", "", HoedownArgsNotice("It holds 512 words; at most 511 can be used.")));
}

// An argument that makes the renderer return early replaces the body with a notice quoting the
// renderer's escaped output. The meta tag is still chosen from the document, and the heading is
// never rendered. The missing path contains <such>, so the last check proves that the path is
// escaped.
TEST_F(MarkdownPageTest, UnusableHoedownArgsShowANoticeQuotingTheRun) {
    const std::string missing = Utf16ToUtf8(folder_.Path("docs/no<such>.md"));
    const struct {
        std::string args;
        std::string quoted;
    } cases[] = {
        {"--version", "Built with Hoedown 3.0.7."},
        {"-h", "Usage: hoedown [OPTION]... [FILE]"},
        {"--tables --nonsense", "Wrong option &#39;--nonsense&#39; found."},
        {"-t x", "Wrong option &#39;-t&#39; found."},
        {"a.md b.md", "Too many arguments."},
        {missing, "Unable to open input file &quot;" + EscapeHtml(missing) + "&quot;: "},
    };
    for (const auto& c : cases) {
        const std::string page =
            Build("UseSmartypants=1\nCSS=s.css\nHoedownArgs=" + c.args + "\n", std::string("# caf\xC3\xA9\n"));
        const std::string start = Page(kMeta, "s.css", "<div class=\"quillon-notice\">");
        // The final ']' that Page appends after the body is dropped, so only the text up to and
        // including the notice's opening tag is compared.
        EXPECT_EQ(page.compare(0, start.size() - 1, start, 0, start.size() - 1), 0) << page;
        EXPECT_NE(page.find(c.quoted), std::string::npos) << page;
        EXPECT_EQ(page.find("<h1>"), std::string::npos) << page;
        EXPECT_EQ(page.find("<such>"), std::string::npos) << page;
    }
}

// A trailing newline is trimmed from the message before it is quoted. A message that is only white
// space gives the short form, with no <pre> block.
TEST(HoedownArgsNoticeTest, EscapesTheMessage) {
    EXPECT_EQ(HoedownArgsNotice("Wrong option '--<b>&\"' found.\n"),
              "<div class=\"quillon-notice\"><p>The setting \"HoedownArgs\" could not be used:</p>"
              "<pre>Wrong option &#39;--&lt;b&gt;&amp;&quot;&#39; found.</pre></div>\n");
    EXPECT_EQ(HoedownArgsNotice(" \n"),
              "<div class=\"quillon-notice\"><p>The setting \"HoedownArgs\" could not be used.</p></div>\n");
}

// The apostrophe becomes &#39;, and an embedded zero byte passes through: &amp; (5) + \0 (1) +
// &lt; (4) + &#39; (5) = 15 bytes.
TEST(EscapeHtmlTest, OnlyTheFiveMarkupCharactersChange) {
    EXPECT_EQ(EscapeHtml(""), "");
    EXPECT_EQ(EscapeHtml("a/b \xC3\xA9;#"), "a/b \xC3\xA9;#");
    EXPECT_EQ(EscapeHtml(std::string("&\0<'", 4)), std::string("&amp;\0&lt;&#39;", 15));
}

// The cases show the order: meta is filled before the style-sheet name, and the style-sheet name
// before the body. A placeholder inside an inserted style-sheet name is therefore replaced by
// later steps, but placeholders in the body stay as written. Replacement is literal and
// case-sensitive. The template's bytes are joined before the result is decoded, so the split €
// sequence joins when the body is empty, and each half becomes U+FFFD when a body separates them.
TEST_F(MarkdownPageTest, PlaceholdersAreFilledInOrderAndLiterally) {
    const struct {
        const char* name;
        std::string lines;
        std::string document;
        std::string templateText;
        std::string page;
    } cases[] = {
        {"body twice", "CSS=s.css\n", "*a*\n", "__MARKDOWN_BODY__|__MARKDOWN_BODY__",
         "<p><em>a</em></p>\n|<p><em>a</em></p>\n"},
        {"no body placeholder", "CSS=s.css\n", "*a*\n", "<html>__CSS_NAME__</html>", "<html>s.css</html>"},
        {"no CSS key", "", "a\n", "[__CSS_NAME__][__CSS_NAME__]", "[][]"},
        {"style-sheet name holding the body placeholder", "CSS=__MARKDOWN_BODY__\n", "a\n", "<__CSS_NAME__>",
         "<<p>a</p>\n>"},
        {"style-sheet name holding the meta placeholder", "CSS=__META__\n", "\xC3\xA9\n", "__CSS_NAME__", "__META__"},
        {"placeholders in the document stay", "CSS=s.css\n", "`__CSS_NAME__ __META__ __MARKDOWN_BODY__`\n",
         "__MARKDOWN_BODY__", "<p><code>__CSS_NAME__ __META__ __MARKDOWN_BODY__</code></p>\n"},
        {"special characters in the body", "", "$1 $& C:\\path\\x $$\n", "[__MARKDOWN_BODY__]",
         "[<p>$1 $&amp; C:\\path\\x $$</p>\n]"},
        {"placeholder in another case stays", "CSS=s.css\n", "a\n", "__css_name__ __Markdown_Body__",
         "__css_name__ __Markdown_Body__"},
        {"empty template", "CSS=s.css\n", "*a*\n", "", ""},
        {"sequence split by an empty body", "", "", "\xE2\x82__MARKDOWN_BODY__\xAC", "\xE2\x82\xAC"},
        {"open sequences around a body", "", "a\n", "\xE2\x82__MARKDOWN_BODY__\xAC",
         "\xEF\xBF\xBD<p>a</p>\n\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Build("UseSmartypants=0\n" + c.lines, c.document, c.templateText), c.page) << c.name;
    }
}

// Without a template the page is empty, even when HoedownArgs cannot be used.
TEST_F(MarkdownPageTest, MissingTemplateGivesEmptyPage) {
    EXPECT_EQ(Build("UseSmartypants=1\nCSS=s.css\n", std::string("*a*\n"), std::nullopt), "");
    EXPECT_EQ(Build("UseSmartypants=1\nHoedownArgs=--nonsense\n", std::string("*a*\n"), std::nullopt), "");
}

// The second build sees the new settings, template and document.
TEST_F(MarkdownPageTest, ReadsDocumentTemplateAndSettingsAnewEachTime) {
    EXPECT_EQ(Build("UseSmartypants=0\nCSS=one\n", std::string("a\n"), std::string("1:__CSS_NAME__:__MARKDOWN_BODY__")),
              "1:one:<p>a</p>\n");
    EXPECT_EQ(Build("UseSmartypants=0\nCSS=two\n", std::string("b\n"), std::string("2:__CSS_NAME__:__MARKDOWN_BODY__")),
              "2:two:<p>b</p>\n");
}

// Each thread writes only its own element of wrongPages, and the main thread reads the counts only
// after every join. Each thread's heading holds its own number, so a page built from another
// thread's document counts as wrong.
TEST_F(MarkdownPageTest, BuildsFromSeveralThreadsKeepTheirOwnDocuments) {
    folder_.LoadSettings("[Markdown]\nUseSmartypants=1\n");
    folder_.Write("plugin/markdown/loader.html", "__MARKDOWN_BODY__");
    constexpr int kThreads = 4;
    for (int t = 0; t < kThreads; ++t) {
        folder_.Write("docs/" + std::to_string(t) + ".md", "# \"" + std::to_string(t) + "\"\n");
    }
    int wrongPages[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::u16string path = folder_.Path("docs/" + std::to_string(t) + ".md");
            const std::u16string expected = Utf8ToUtf16("<h1>&ldquo;" + std::to_string(t) + "&rdquo;</h1>\n");
            for (int round = 0; round < 50; ++round) {
                if (BuildMarkdownPage(path) != expected) ++wrongPages[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrongPages[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace quillon
