/*
 * Checks BuildAsciiDocPage against a test folder that holds the settings and the template
 * plugin/asciidoctor/loader.html. Each row writes both, builds the page for a document path and
 * compares the UTF-16 result. The rows show three things. __CSS_NAME__ is filled first, from the
 * CSS key of the [AsciiDoc] section. __ADOC_FILENAME__ is filled next, from the path's last
 * component. Both placeholders match only in that letter case and are put in unescaped. The other
 * tests show that a UTF-16 template is read, and that template and settings are read again on
 * every call.
 */
#include <gtest/gtest.h>

#include "AsciiDocPage.h"
#include "PageTestFolder.h"

namespace quillon {
namespace {

// One table row: the settings text, the template bytes, the document path and the page expected,
// with the name printed when the row fails.
struct AsciiDocCase {
    const char* name;
    std::string settings;
    std::string templateText;
    std::u16string documentPath;
    std::u16string expectedPage;
};

TEST(AsciiDocPageTest, FillsStyleSheetAndFileName) {
    const std::string css = "[AsciiDoc]\nCSS=dark.css\n";
    // The row "style-sheet name holding the file-name placeholder" shows the order: __CSS_NAME__
    // becomes __ADOC_FILENAME__.css, which is then filled with x.adoc to give x.adoc.css. The row
    // after it shows that the inserted file name is not scanned again.
    const AsciiDocCase cases[] = {
        {"no placeholders", css, "<p>plain é</p>", u"C:\\d\\a.adoc", u"<p>plain é</p>"},
        {"every occurrence", css, "__CSS_NAME__|__ADOC_FILENAME__|__CSS_NAME__|__ADOC_FILENAME__",
         u"C:\\docs\\Guide.adoc", u"dark.css|Guide.adoc|dark.css|Guide.adoc"},
        {"other letter case stays", css, "__css_name__ __Adoc_Filename__", u"C:\\d\\a.adoc",
         u"__css_name__ __Adoc_Filename__"},
        {"no CSS key", "[AsciiDoc]\nOther=1\n", "[__CSS_NAME__]", u"C:\\d\\a.adoc", u"[]"},
        {"no AsciiDoc section", "[Markdown]\nCSS=md.css\n", "[__CSS_NAME__]", u"C:\\d\\a.adoc", u"[]"},
        {"section and key names ignore case", "[asciidoc]\n css =x.css\n", "__CSS_NAME__", u"a.adoc", u"x.css"},
        {"folder is not part of the page", css, "__ADOC_FILENAME__", u"C:\\docs\\sub.d/Guide.adoc", u"Guide.adoc"},
        {"letters outside ASCII", css, "__ADOC_FILENAME__", u"C:\\d\\Über ß 日本.adoc", u"Über ß 日本.adoc"},
        {"no escaping of the name", css, "'__ADOC_FILENAME__'", u"C:\\d\\a&b'c<d%20$1.adoc", u"'a&b'c<d%20$1.adoc'"},
        {"style-sheet name holding the file-name placeholder", "[AsciiDoc]\nCSS=__ADOC_FILENAME__.css\n",
         "__CSS_NAME__", u"C:\\d\\x.adoc", u"x.adoc.css"},
        {"file name holding the style-sheet placeholder", css, "__ADOC_FILENAME__", u"C:\\d\\__CSS_NAME__.adoc",
         u"__CSS_NAME__.adoc"},
        {"path ending in a separator", css, "[__ADOC_FILENAME__]", u"C:\\docs\\", u"[]"},
        {"byte-order mark kept", css, "\xEF\xBB\xBF__CSS_NAME__", u"a.adoc", u"\uFEFFdark.css"},
        {"invalid UTF-8 becomes U+FFFD", "[AsciiDoc]\nCSS=caf\xE9.css\n", "\xFF__CSS_NAME__", u"a.adoc",
         u"\uFFFDcaf\uFFFD.css"},
    };
    for (const AsciiDocCase& c : cases) {
        // A new folder object for each row, loaded with that row's settings and template.
        PageTestFolder folder;
        folder.LoadSettings(c.settings);
        folder.Write("plugin/asciidoctor/loader.html", c.templateText);
        EXPECT_TRUE(BuildAsciiDocPage(c.documentPath) == c.expectedPage) << c.name;
    }
}

TEST(AsciiDocPageTest, UsesAUtf16Template) {
    PageTestFolder folder;
    folder.LoadSettings("[AsciiDoc]\nCSS=s.css\n");
    std::string bytes = "\xFF\xFE";
    // FF FE, then each ASCII letter followed by a zero byte: UTF-16 little-endian with its mark.
    // Unlike the UTF-8 mark in the table above, this mark does not reach the page.
    for (char c : std::string("<b>__CSS_NAME__</b>")) bytes += std::string{c, '\0'};
    folder.Write("plugin/asciidoctor/loader.html", bytes);
    EXPECT_TRUE(BuildAsciiDocPage(u"x.adoc") == u"<b>s.css</b>");
}

TEST(AsciiDocPageTest, MissingOrEmptyTemplateGivesEmptyPage) {
    PageTestFolder folder;
    folder.LoadSettings("[AsciiDoc]\nCSS=dark.css\n");
    // Nothing has been written yet, so the template is missing and the page is empty; an empty
    // template below gives the same result.
    EXPECT_TRUE(BuildAsciiDocPage(u"C:\\d\\a.adoc").empty());
    folder.Write("plugin/asciidoctor/loader.html", "");
    EXPECT_TRUE(BuildAsciiDocPage(u"C:\\d\\a.adoc").empty());
}

TEST(AsciiDocPageTest, ReadsTemplateAndSettingsAnewEachTime) {
    PageTestFolder folder;
    folder.LoadSettings("[AsciiDoc]\nCSS=one.css\n");
    folder.Write("plugin/asciidoctor/loader.html", "A:__CSS_NAME__");
    EXPECT_TRUE(BuildAsciiDocPage(u"a.adoc") == u"A:one.css");
    folder.LoadSettings("[AsciiDoc]\nCSS=two.css\n");
    folder.Write("plugin/asciidoctor/loader.html", "B:__CSS_NAME__");
    EXPECT_TRUE(BuildAsciiDocPage(u"a.adoc") == u"B:two.css");
}

}  // namespace
}  // namespace quillon
