/*
 * Checks ExtensionOfPath, which takes the extension, dot included, from a path's final component.
 * It also checks DecideDocumentKind, which looks that extension up in the [Extensions] lists of
 * the shared settings store: HTML first, then Markdown, then AsciiDoc.
 */
#include <gtest/gtest.h>

#include "DocumentKind.h"
#include "SettingsStore.h"

namespace quillon {
namespace {

TEST(ExtensionOfPathTest, TakesTheLastDotOfTheFinalComponent) {
    const struct {
        std::u16string path;
        std::u16string extension;
    } cases[] = {
        {u"C:\\docs\\readme.md", u".md"},
        {u"C:\\docs\\notes.MD", u".MD"},
        {u"/home/u/archive.tar.gz", u".gz"},
        {u"C:\\docs\\readme.", u"."},
        {u"C:\\docs\\readme...", u"."},
        {u"C:\\docs\\.md", u""},
        {u"C:\\docs\\..md", u".md"},
        {u"C:\\docs\\.", u""},
        {u"C:\\docs\\..", u""},
        {u"C:\\folder.md\\readme", u""},
        {u"C:/folder.md/readme", u""},
        {u"C:\\mixed/sep\\file.adoc", u".adoc"},
        {u"C:\\docs\\", u""},
        {u"readme.markdown", u".markdown"},
        {u"C:\\docs\\readme.md:stream.txt", u".md"},
        {u"C:\\docs\\readme:alt.md", u""},
        {u"C:\\docs\\\u00FCber.m\u00E4", u".m\u00E4"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ExtensionOfPath(c.path) == c.extension)
            << std::string(c.path.begin(), c.path.end()) << " gave "
            << std::string(ExtensionOfPath(c.path).begin(), ExtensionOfPath(c.path).end());
    }
}

class DecideDocumentKindTest : public ::testing::Test {
protected:
    // Settings live in one shared store, so each test clears it and leaves the next test with no
    // lists.
    void TearDown() override { TheSettingsStore().file.Clear(); }
};

// Matching ignores letter case and must cover the whole extension: notes.Markdown matches
// MARKDOWN, while notes.mdx matches nothing. The empty entry between the commas matches readme.,
// whose extension is ".". txt and adoc go to the earlier list.
TEST_F(DecideDocumentKindTest, FirstListOfHtmlMarkdownAsciiDocWins) {
    TheSettingsStore().file.Parse(
        "[Extensions]\n"
        "HTML=html,htm,txt\n"
        "Markdown=md,MARKDOWN,txt,,adoc\n"
        "AsciiDoc=adoc,asciidoc,md\n");
    const struct {
        std::u16string path;
        DocumentKind kind;
    } cases[] = {
        {u"C:\\a\\page.html", DocumentKind::Html},
        {u"C:\\a\\page.HTM", DocumentKind::Html},
        {u"C:\\a\\notes.txt", DocumentKind::Html},
        {u"C:\\a\\notes.md", DocumentKind::Markdown},
        {u"C:\\a\\notes.Markdown", DocumentKind::Markdown},
        {u"C:\\a\\readme.", DocumentKind::Markdown},
        {u"C:\\a\\guide.adoc", DocumentKind::Markdown},
        {u"C:\\a\\guide.asciidoc", DocumentKind::AsciiDoc},
        {u"C:\\a\\.md", DocumentKind::None},
        {u"C:\\a.md\\readme", DocumentKind::None},
        {u"C:\\a\\image.png", DocumentKind::None},
        {u"C:\\a\\notes.mdx", DocumentKind::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecideDocumentKind(c.path), c.kind) << std::string(c.path.begin(), c.path.end());
    }
}

// With an empty store, every path is None, even one with no extension.
TEST_F(DecideDocumentKindTest, NothingIsListedWithoutSettings) {
    for (const std::u16string path : {u"a.md", u"a.html", u"a.adoc", u"a.", u"a"}) {
        EXPECT_EQ(DecideDocumentKind(path), DocumentKind::None);
    }
}

}  // namespace
}  // namespace quillon
