/*
 * Checks PlanDocument, which turns a document path, the lister window's page folder and a
 * page-file name into a DocumentPlan: host-to-folder mappings, an action, and the script, page
 * text or page-file text that action needs. HTML files are reached by a script that navigates to
 * the document host. Markdown and AsciiDoc pages are handed over as text while they fit
 * kPageTextLimit, and are written to a page file otherwise, with a long body's later parts in a
 * second file. The helpers behind these choices are tested directly below: the size rule, the
 * UTF-8 measure, script quoting, percent-encoding and the page-file encoding.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DocumentDispatch.h"
#include "MarkdownPage.h"
#include "PageTestFolder.h"
#include "UnicodeText.h"
#include "VirtualHosts.h"

namespace quillon {
namespace {

// html appears in both the HTML and the Markdown lists, so the order of the lists decides which
// kind it gets.
constexpr char kSettings[] =
    "[Extensions]\nHTML=html,htm\nMarkdown=md,html\nAsciiDoc=adoc\n"
    "[AsciiDoc]\nCSS=a.css\n[Markdown]\nCSS=s.css\n";
// Brackets around each placeholder show what was put there, even when it is empty: a plain page
// leaves __META__ empty, while a notice page fills it.
constexpr char kMarkdownTemplate[] = "M[__META__]C[__CSS_NAME__]B[__MARKDOWN_BODY__]";

// UTF-8 form of a UTF-16 string, so plans can be compared with the narrow literals in the tables.
std::string Narrow(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

class DocumentDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // UseSmartypants is appended after the [Markdown] section header, so it belongs to that
        // section; tests that load their own settings keep this order.
        folder_.LoadSettings(std::string(kSettings) + "UseSmartypants=0\n");
        folder_.Write("plugin/markdown/loader.html", kMarkdownTemplate);
        folder_.Write("plugin/asciidoctor/loader.html", "A[__CSS_NAME__|__ADOC_FILENAME__]");
    }
    // Every plan gets the same page folder and page-file name, and these two join into the page
    // file C:\data\QuillonPages\1\p.html.
    DocumentPlan Plan(const std::u16string& path) {
        return PlanDocument(path, u"C:\\data\\QuillonPages\\1", u"p.html");
    }

    PageTestFolder folder_;
};

// Whatever the kind, even none, the plan maps the AsciiDoc assets, the Markdown assets and the
// document folder in that order, and names no page file. Only the action and its script or page
// differ. docs/.md has no extension, since its leading dot starts the name, so it gets no action.
TEST_F(DocumentDispatchTest, MapsTheThreeHostsThenActsByKind) {
    folder_.Write("docs/a.md", "*a*\n");
    folder_.Write("docs/b.adoc", "= B\n");
    const struct {
        std::string file;
        DocumentAction action;
        std::string script;
        std::string page;
    } cases[] = {
        {"docs/page.html", DocumentAction::RunScript, "window.location = 'http://document.quillon.example/page.html';",
         ""},
        // "html" is in the Markdown list too: HTML comes first.
        {"docs/page.HTML", DocumentAction::RunScript, "window.location = 'http://document.quillon.example/page.HTML';",
         ""},
        {"docs/a.md", DocumentAction::ShowPage, "", "M[]C[s.css]B[<p><em>a</em></p>\n]"},
        {"docs/b.adoc", DocumentAction::ShowPage, "", "A[a.css|b.adoc]"},
        {"docs/image.png", DocumentAction::None, "", ""},
        {"docs/.md", DocumentAction::None, "", ""},
    };
    for (const auto& c : cases) {
        const DocumentPlan plan = Plan(folder_.Path(c.file));
        ASSERT_EQ(plan.mappings.size(), 3u) << c.file;
        EXPECT_EQ(plan.mappings[0].host, kAsciiDocAssetsHost);
        EXPECT_EQ(plan.mappings[0].folder, folder_.Path("plugin/asciidoctor"));
        EXPECT_EQ(plan.mappings[1].host, kMarkdownAssetsHost);
        EXPECT_EQ(plan.mappings[1].folder, folder_.Path("plugin/markdown"));
        EXPECT_EQ(plan.mappings[2].host, kDocumentHost);
        EXPECT_EQ(plan.mappings[2].folder, folder_.Path("docs"));
        EXPECT_EQ(plan.action, c.action) << c.file;
        EXPECT_EQ(Narrow(plan.script), c.script) << c.file;
        EXPECT_EQ(Narrow(plan.page), c.page) << c.file;
        EXPECT_TRUE(plan.pageFile.empty()) << c.file;
    }
}

// The document folder is the path up to its last separator of either kind; the separator is kept
// only for a drive root such as C:\. The file name after that separator is percent-encoded as
// UTF-8, so é and € become %C3%A9 and %E2%82%AC.
TEST_F(DocumentDispatchTest, HtmlFileNamesArePercentEncodedInTheUrl) {
    const struct {
        std::u16string path;
        std::string folder;
        std::string script;
    } cases[] = {
        {u"C:\\a#b.html", "C:\\", "window.location = 'http://document.quillon.example/a%23b.html';"},
        {u"C:\\w\\what?.html", "C:\\w", "window.location = 'http://document.quillon.example/what%3F.html';"},
        {u"C:\\w\\100%.html", "C:\\w", "window.location = 'http://document.quillon.example/100%25.html';"},
        {u"C:\\w\\it's.html", "C:\\w", "window.location = 'http://document.quillon.example/it%27s.html';"},
        {u"C:\\w\\a b~_-.html", "C:\\w", "window.location = 'http://document.quillon.example/a%20b~_-.html';"},
        {u"\\\\srv\\share\\\u00e9\u20ac.htm", "\\\\srv\\share",
         "window.location = 'http://document.quillon.example/%C3%A9%E2%82%AC.htm';"},
        {u"D:/x/back\\slash.html", "D:/x/back", "window.location = 'http://document.quillon.example/slash.html';"},
    };
    for (const auto& c : cases) {
        const DocumentPlan plan = Plan(c.path);
        EXPECT_EQ(plan.action, DocumentAction::RunScript) << c.script;
        EXPECT_EQ(Narrow(plan.script), c.script);
        EXPECT_EQ(Narrow(plan.mappings[2].folder), c.folder) << c.script;
    }
}

// A page past kPageTextLimit is written to p.html in the page folder, which gets a fourth mapping
// under the page host; the script navigates there and the page text stays empty. A quarter of the
// limit in ASCII fits, because it is half the limit as UTF-16 bytes.
TEST_F(DocumentDispatchTest, PagesAboveTheLimitGoToThePageFile) {
    // Every byte of the document's own text shows in the page, so a document
    // just past the limit gives a page past it.
    folder_.Write("docs/big.md", std::string(kPageTextLimit, 'x'));
    folder_.Write("docs/small.md", std::string(kPageTextLimit / 4, 'x'));
    const DocumentPlan big = Plan(folder_.Path("docs/big.md"));
    EXPECT_EQ(big.action, DocumentAction::ShowPageFile);
    ASSERT_EQ(big.mappings.size(), 4u);
    EXPECT_EQ(big.mappings[3].host, kPageHost);
    EXPECT_EQ(big.mappings[3].folder, u"C:\\data\\QuillonPages\\1");
    EXPECT_EQ(big.pageFile, u"C:\\data\\QuillonPages\\1\\p.html");
    EXPECT_EQ(Narrow(big.script), "window.location = 'http://page.quillon.example/p.html';");
    EXPECT_GT(big.pageFileText.size(), kPageTextLimit);
    // The page file is the whole page from BuildMarkdownPage, encoded by EncodePageFile, with no
    // later parts split off.
    EXPECT_EQ(big.pageFileText, EncodePageFile(BuildMarkdownPage(folder_.Path("docs/big.md"))));
    EXPECT_TRUE(big.page.empty());

    const DocumentPlan small = Plan(folder_.Path("docs/small.md"));
    EXPECT_EQ(small.action, DocumentAction::ShowPage);
    EXPECT_EQ(small.mappings.size(), 3u);
    EXPECT_EQ(small.page, BuildMarkdownPage(folder_.Path("docs/small.md")));
    EXPECT_TRUE(small.pageFileText.empty());
}

// Filler paragraphs separated by blank lines, repeated until the source reaches the limit, give a
// body that can be cut. Past the limit, the page file keeps only the first part and a holder
// naming p-parts.txt beside it, so it stays under a sixteenth of the limit.
TEST_F(DocumentDispatchTest, ABodyAboveTheLimitKeepsItsLaterPartsInAFileBesideThePage) {
    std::string markdown;
    while (markdown.size() < kPageTextLimit) markdown += "A paragraph of filler text, one of many.\n\n";
    folder_.Write("docs/long.md", markdown);
    const DocumentPlan plan = Plan(folder_.Path("docs/long.md"));
    ASSERT_EQ(plan.action, DocumentAction::ShowPageFile);
    EXPECT_EQ(plan.pageFile, u"C:\\data\\QuillonPages\\1\\p.html");
    EXPECT_EQ(plan.laterPartsFile, u"C:\\data\\QuillonPages\\1\\p-parts.txt");
    EXPECT_LT(plan.pageFileText.size(), kPageTextLimit / 16);

    // The page file with the parts file in place of its holder is the page
    // that carries its parts itself, without their <noscript> elements.
    std::string whole = BuildMarkdownPageUtf8(folder_.Path("docs/long.md"));
    // Each wrapper is erased wherever it occurs. The search resumes at the same offset because the
    // erase pulled the following text back to it.
    for (const std::string wrapper : {"<noscript class=\"quillon-later\">", "</noscript>\n"}) {
        for (std::size_t at = whole.find(wrapper); at != std::string::npos; at = whole.find(wrapper, at)) {
            whole.erase(at, wrapper.size());
        }
    }
    ASSERT_EQ(plan.pageFileText.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const std::string page = plan.pageFileText.substr(3);
    const std::string holder =
        "<noscript class=\"quillon-later\" data-src=\"http://page.quillon.example/p-parts.txt\" data-bytes=\"";
    const std::size_t at = page.find(holder);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = page.find("\"></noscript>\n", at);
    ASSERT_NE(end, std::string::npos);
    std::size_t listed = 0;
    std::istringstream sizes(page.substr(at + holder.size(), end - at - holder.size()));
    // data-bytes lists one size per later part, separated by spaces, and their sum must equal the
    // length of the parts text.
    for (std::size_t size; sizes >> size;) listed += size;
    EXPECT_EQ(listed, plan.laterPartsText.size());
    // 14 is the length of the holder's closing "></noscript> and its newline. Putting the parts
    // text in the holder's place gives back the page with its parts inline.
    EXPECT_EQ(page.substr(0, at) + plan.laterPartsText + page.substr(end + 14), whole);

    // A body with parts that fits comes with its parts, as text.
    folder_.Write("docs/medium.md", markdown.substr(0, kPageTextLimit / 5));
    const DocumentPlan medium = Plan(folder_.Path("docs/medium.md"));
    EXPECT_EQ(medium.action, DocumentAction::ShowPage);
    EXPECT_TRUE(medium.laterPartsFile.empty());
    EXPECT_NE(Narrow(medium.page).find("<noscript class=\"quillon-later\">"), std::string::npos);
}

// A trailing .html on the page-file name is swapped for -parts.txt; a name without it simply gets
// -parts.txt appended.
TEST(LaterPartsFileName, ReplacesTheHtmlExtension) {
    EXPECT_EQ(LaterPartsFileName(u"7.html"), u"7-parts.txt");
    EXPECT_EQ(LaterPartsFileName(u"page.html"), u"page-parts.txt");
    EXPECT_EQ(LaterPartsFileName(u"page"), u"page-parts.txt");
}

// The plan of a Markdown page built as UTF-8 against the UTF-16 page: the
// same action by the same size rule, and the same text in the browser or in
// the page file.
void ExpectPlanOfPage(const DocumentPlan& plan, const std::u16string& page, const std::string& what) {
    // Branches on the same size rule the plan should use. Under the limit, the UTF-16 page is
    // handed over as it is; over it, the page file holds EncodePageFile of that page.
    if (FitsPageTextLimit(page)) {
        EXPECT_EQ(plan.action, DocumentAction::ShowPage) << what;
        EXPECT_EQ(plan.page, page) << what;
        EXPECT_TRUE(plan.pageFileText.empty()) << what;
    } else {
        EXPECT_EQ(plan.action, DocumentAction::ShowPageFile) << what;
        EXPECT_TRUE(plan.page.empty()) << what;
        EXPECT_EQ(plan.pageFileText, EncodePageFile(page)) << what;
    }
}

// Measures the template's share once with a one-letter document. It then sizes documents to land
// exactly on the limit and one past it, once for each form of the page.
TEST_F(DocumentDispatchTest, MarkdownPagesAtTheLimitOfEitherFormFollowTheUtf16Page) {
    // A page of one letter tells the template's and the paragraph's share.
    folder_.Write("docs/one.md", "x");
    // n ASCII letters give 2 × (n + overhead) UTF-16 bytes, which reaches the limit at n = limit/2
    // − overhead.
    const std::size_t asciiOverhead = BuildMarkdownPage(folder_.Path("docs/one.md")).size() - 1;
    folder_.Write("docs/one-euro.md", "\xE2\x82\xAC");
    const std::size_t utf8Overhead = Utf16ToUtf8(BuildMarkdownPage(folder_.Path("docs/one-euro.md"))).size() - 3;
    const struct {
        std::string name;
        std::string document;
        bool fits;
    } cases[] = {
        // ASCII: the UTF-16 form reaches the limit first.
        {"units at the limit", std::string(kPageTextLimit / 2 - asciiOverhead, 'x'), true},
        {"units past the limit", std::string(kPageTextLimit / 2 - asciiOverhead + 1, 'x'), false},
        // Three bytes and one unit each: the UTF-8 form reaches it first.
        {"bytes at the limit",
         [&] {
             std::string text;
             // room bytes are filled with euros and padded with up to two x letters to hit the
             // limit exactly. With room 10 that is three euros (nine bytes) and one x. Each of
             // those is only two UTF-16 bytes, so the UTF-8 form decides.
             const std::size_t room = kPageTextLimit - utf8Overhead;
             for (std::size_t i = 0; i < room / 3; ++i) text += "\xE2\x82\xAC";
             return text + std::string(room % 3, 'x');
         }(),
         true},
        {"bytes past the limit",
         [&] {
             std::string text;
             const std::size_t room = kPageTextLimit - utf8Overhead + 1;
             for (std::size_t i = 0; i < room / 3; ++i) text += "\xE2\x82\xAC";
             return text + std::string(room % 3, 'x');
         }(),
         false},
    };
    for (const auto& c : cases) {
        folder_.Write("docs/edge.md", c.document);
        const std::u16string page = BuildMarkdownPage(folder_.Path("docs/edge.md"));
        EXPECT_EQ(FitsPageTextLimit(page), c.fits) << c.name;
        ExpectPlanOfPage(Plan(folder_.Path("docs/edge.md")), page, c.name);
    }
}

// The test expects the appended CSS value in the page, not s.css. 0xFF and the cut-off pair E2 82
// each become one U+FFFD, so the page holds s, two U+FFFD and .css.
TEST_F(DocumentDispatchTest, MarkdownPagesWithInvalidUtf8FollowTheUtf16Page) {
    // The style-sheet name goes into the page byte for byte: an invalid byte
    // there is U+FFFD in the page, in the browser and in the page file alike.
    folder_.LoadSettings(std::string(kSettings) + "UseSmartypants=0\nCSS=s\xFF\xE2\x82.css\n");
    folder_.Write("docs/small.md", "*a*\n");
    folder_.Write("docs/big.md", std::string(kPageTextLimit, 'x'));
    for (const char* name : {"docs/small.md", "docs/big.md"}) {
        const std::u16string page = BuildMarkdownPage(folder_.Path(name));
        EXPECT_NE(page.find(u"s\uFFFD\uFFFD.css"), std::u16string::npos) << name;
        ExpectPlanOfPage(Plan(folder_.Path(name)), page, name);
    }
}

// The UTF-8 and UTF-16 notice builders give the same page. The message is HTML-escaped, while its
// é is kept as it is.
TEST_F(DocumentDispatchTest, NoticePageIsTheSameInBothForms) {
    const std::string page = BuildMarkdownNoticePageUtf8(u"a.md", "UseSmartypants", "not \xC3\xA9 a <number>");
    EXPECT_EQ(BuildMarkdownNoticePage(u"a.md", "UseSmartypants", "not \xC3\xA9 a <number>"), Utf8ToUtf16(page));
    EXPECT_NE(page.find("not \xC3\xA9 a &lt;number&gt;"), std::string::npos) << page;
}

// __DOCUMENT_NAME__ takes the file name without its folder, escaped, so a&b.md shows as
// a&amp;b.md. rfind at 0 tests that the page starts with the expected text.
TEST_F(DocumentDispatchTest, NoticePageIsTitledWithTheFileName) {
    folder_.Write("plugin/markdown/loader.html", "T[__DOCUMENT_NAME__]B[__MARKDOWN_BODY__]");
    const std::string page = BuildMarkdownNoticePageUtf8(folder_.Path("docs/a&b.md"), "UseSmartypants", "x");
    EXPECT_EQ(page.rfind("T[a&amp;b.md]B[<div class=\"quillon-notice\">", 0), 0u) << page;
}

// An empty, non-numeric or too large UseSmartypants value replaces the rendered document with a
// notice naming the setting. The action is still ShowPage, the charset meta fills __META__, and
// the raw value x<y does not appear in the page.
TEST_F(DocumentDispatchTest, UnusableSmartypantsSettingShowsANoticeNamingIt) {
    folder_.Write("docs/a.md", "*a*\n");
    for (const char* value : {"", "x<y", "99999999999"}) {
        folder_.LoadSettings(std::string(kSettings) + "UseSmartypants=" + value + "\n");
        const DocumentPlan plan = Plan(folder_.Path("docs/a.md"));
        EXPECT_EQ(plan.action, DocumentAction::ShowPage) << value;
        const std::string page = Narrow(plan.page);
        EXPECT_EQ(page.rfind("M[<meta charset='utf-8'>]C[s.css]B[<div class=\"quillon-notice\">", 0), 0u) << page;
        EXPECT_NE(page.find("The setting \"UseSmartypants\" could not be used"), std::string::npos) << page;
        EXPECT_EQ(page.find("x<y"), std::string::npos) << page;
        EXPECT_EQ(page.find("<p><em>a</em></p>"), std::string::npos) << page;
    }
}

// A page fits only while both its UTF-16 bytes (two per unit) and its UTF-8 bytes stay within the
// limit. limit/4 emoji pairs sit exactly on it in both forms, at four bytes each either way.
TEST(PageTextLimitTest, CountsBothUtf8AndUtf16Bytes) {
    const std::size_t units = kPageTextLimit / 2;
    const struct {
        std::u16string page;
        bool fits;
    } cases[] = {
        {std::u16string(units, u'a'), true},  // 2 MiB as UTF-16, 1 MiB as UTF-8
        {std::u16string(units + 1, u'a'), false},
        {std::u16string(kPageTextLimit / 3, u'\u20ac'), true},  // three UTF-8 bytes each
        {std::u16string(kPageTextLimit / 3 + 1, u'\u20ac'), false},
        {std::u16string(kPageTextLimit / 2, u'\u00e9'), true},  // two bytes in both forms
        {[] {
             std::u16string pairs;
             for (std::size_t i = 0; i < kPageTextLimit / 4; ++i) pairs += u"\U0001F600";
             return pairs;
         }(),
         true},
        {std::u16string(kPageTextLimit / 3 + 1, u'\xD800'), false},  // unpaired: U+FFFD, three bytes
        {u"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FitsPageTextLimit(c.page), c.fits) << c.page.size();
}

// MeasureUtf8 against the conversion it stands in for: the units
// ConvertUtf8ToUtf16 gives, and valid exactly when the bytes come back
// unchanged from UTF-16.
void ExpectMeasureOfConversion(const std::string& bytes) {
    // Validity is defined by the round trip: bytes that come back unchanged from UTF-16 were valid
    // UTF-8.
    const std::u16string units = ConvertUtf8ToUtf16(bytes.data(), bytes.size());
    const Utf8Measure measure = MeasureUtf8(bytes.data(), bytes.size());
    EXPECT_EQ(measure.utf16Units, units.size()) << testing::PrintToString(bytes);
    EXPECT_EQ(measure.valid, ConvertUtf16ToUtf8(units.data(), units.size()) == bytes) << testing::PrintToString(bytes);
}

TEST(MeasureUtf8Test, CountsUnitsAndValidityLikeTheConversion) {
    // Every one-byte and two-byte string, 65,792 in all.
    for (int a = 0; a < 256; ++a) {
        ExpectMeasureOfConversion(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) ExpectMeasureOfConversion({static_cast<char>(a), static_cast<char>(b)});
    }
    // Longer sequences over the bytes where the rules change.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                   0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    // Each of the 24 edge bytes in each of four places gives 331,776 four-byte strings.
    for (unsigned char a : edges)
        for (unsigned char b : edges)
            for (unsigned char c : edges)
                for (unsigned char d : edges) {
                    ExpectMeasureOfConversion(
                        {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
                }
    // Runs of ASCII of every length around sixteen-byte blocks, then text
    // that is not ASCII.
    for (std::size_t ascii = 0; ascii < 40; ++ascii) {
        for (const char* tail :
             {"", "\xE2\x82\xAC", "\xF0\x9F\x98\x80x", "\xFF", "\xE2\x82", "\xC3\xA9yyyyyyyyyyyyyyyyyy"}) {
            ExpectMeasureOfConversion(std::string(ascii, 'a') + tail + std::string(ascii, 'b'));
        }
    }
}

TEST(ScriptStringTest, EscapesBackslashQuoteAndLineBreaks) {
    const struct {
        std::u16string text;
        std::u16string quoted;
    } cases[] = {
        {u"", u"''"},
        {u"plain text", u"'plain text'"},
        {u"it's", u"'it\\'s'"},
        {u"a\\b", u"'a\\\\b'"},
        {u"\\'", u"'\\\\\\''"},
        {u"1\n2\r3\u20284\u20295", u"'1\\n2\\r3\\u20284\\u20295'"},
        {u"\"tab\t\u00e9", u"'\"tab\t\u00e9'"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteScriptString(c.text), c.quoted) << Narrow(c.text);
}

// Only ASCII letters, digits and - . _ ~ stay. Every other character becomes its UTF-8 bytes, each
// written as % and two upper-case hex digits.
TEST(PercentEncodeTest, KeepsOnlyUnreservedCharacters) {
    const struct {
        std::u16string text;
        std::string encoded;
    } cases[] = {
        {u"AZaz09-._~", "AZaz09-._~"},
        {u"a b", "a%20b"},
        {u"#?%&+/\\:'", "%23%3F%25%26%2B%2F%5C%3A%27"},
        {u"\u00e9", "%C3%A9"},
        {u"\U0001F600", "%F0%9F%98%80"},
        {u"\xD800", "%EF%BF%BD"},  // an unpaired surrogate is U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(Narrow(PercentEncode(c.text)), c.encoded);
}

// é, one UTF-16 unit, becomes the two bytes C3 A9 after the EF BB BF mark.
TEST(PageFileTest, IsUtf8AfterAByteOrderMark) {
    EXPECT_EQ(EncodePageFile(u"<p>\u00e9</p>"), "\xEF\xBB\xBF<p>\xC3\xA9</p>");
}

}  // namespace
}  // namespace quillon
