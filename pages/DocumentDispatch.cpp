/*
 * Turns a document path into a DocumentPlan. PlanDocument makes the three host mappings, decides
 * the kind, and sends Markdown pages through the UTF-8 planner and AsciiDoc pages through the
 * UTF-16 one. Both planners ask FitsPageTextLimit whether the page goes to the browser as text or,
 * through PlanPage, to a page file that a navigation script reaches; that script is built from
 * BuildHostUrl, PercentEncode and QuoteScriptString. The plan holds only values, and
 * WritePageFiles later writes what a ShowPageFile plan carries.
 */
#include "DocumentDispatch.h"

#include <stdexcept>

#include "AsciiDocPage.h"
#include "DocumentKind.h"
#include "FileSystem.h"
#include "MarkdownPage.h"
#include "PathRules.h"
#include "Placeholders.h"
#include "SettingsStore.h"
#include "TextLoading.h"
#include "UnicodeText.h"
#include "VirtualHosts.h"

namespace quillon {
namespace {

// Named in every notice page MarkdownPageOrNotice builds, whichever of the two caught exception
// types arrived.
constexpr char kSmartypantsSetting[] = "UseSmartypants";

// The unreserved characters of a URL. Only these pass PercentEncode unchanged, so a "/" or a space
// in a file name is always escaped.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Put in front of a page file's UTF-8 bytes, both by EncodePageFile and by the UTF-8 planner.
constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The page a Markdown file shows, or the notice when a setting spoils it, as
// UTF-8 bytes.
std::string MarkdownPageOrNotice(const std::u16string& documentPath, LaterPartsFile* laterParts) {
    // Only these two exception types become a notice page, with their what() text as its message.
    // Any other, std::bad_alloc among them, reaches the caller.
    try {
        return BuildMarkdownPageUtf8(documentPath, laterParts);
    } catch (const std::invalid_argument& failure) {
        return BuildMarkdownNoticePageUtf8(documentPath, kSmartypantsSetting, failure.what());
    } catch (const std::out_of_range& failure) {
        return BuildMarkdownNoticePageUtf8(documentPath, kSmartypantsSetting, failure.what());
    }
}

// The plan shows the page as text, or writes it to the page file, that
// folder mapped to the page host, and navigates there.
void PlanPage(DocumentPlan& plan, bool fits, const std::u16string& pageFolder, const std::u16string& pageFileName) {
    // ShowPage needs no mapping or script. The caller sets the page text afterwards.
    if (fits) {
        plan.action = DocumentAction::ShowPage;
        return;
    }
    // The page host mapping is appended after the three that PlanDocument made, so it is made
    // last, just before the navigation.
    plan.action = DocumentAction::ShowPageFile;
    plan.mappings.push_back({kPageHost, pageFolder});
    plan.pageFile = JoinPath(pageFolder, pageFileName);
    plan.script = BuildNavigationScript(kPageHost, pageFileName);
}

// A page built as UTF-16: the browser takes it as it stands, the page file
// holds it as UTF-8.
void PlanUtf16Page(DocumentPlan& plan, std::u16string page, const std::u16string& pageFolder,
                   const std::u16string& pageFileName) {
    // Measured once, so the same answer picks both the action and the field that receives the
    // page.
    const bool fits = FitsPageTextLimit(page);
    PlanPage(plan, fits, pageFolder, pageFileName);
    if (fits)
        plan.page = std::move(page);
    else
        plan.pageFileText = EncodePageFile(page);
}

// A page built as UTF-8: valid bytes are measured without converting them,
// converted once when they go to the browser as text and written as they
// stand when they go to the page file. Invalid bytes (U+FFFD in the page)
// take the way of a UTF-16 page. A page whose later parts are in a file of
// their own goes to its page file whatever its size.
void PlanUtf8Page(DocumentPlan& plan, std::string page, const std::u16string& pageFolder,
                  const std::u16string& pageFileName, LaterPartsFile laterParts) {
    const Utf8Measure measure = MeasureUtf8(page.data(), page.size());
    // Invalid bytes are converted first, so the UTF-16 measurement and the page file both see the
    // replacement characters, not the raw bytes.
    if (!measure.valid && laterParts.text.empty()) {
        std::u16string converted = ConvertUtf8ToUtf16(page.data(), page.size());
        // Frees the UTF-8 bytes before planning, so two copies of a large page are not held at the
        // same time.
        std::string().swap(page);
        PlanUtf16Page(plan, std::move(converted), pageFolder, pageFileName);
        return;
    }
    const bool hasPartsFile = !laterParts.text.empty();
    // A parts file forces the page file. The page reaches its parts by a URL on the page host, and
    // only the ShowPageFile way maps that host.
    const bool fits = !hasPartsFile && FitsPageTextLimit(page.size(), measure.utf16Units);
    PlanPage(plan, fits, pageFolder, pageFileName);
    if (fits) {
        plan.page = ConvertUtf8ToUtf16(page.data(), page.size());
        return;
    }
    // The mark goes in front of the unconverted bytes, giving the same layout that EncodePageFile
    // gives a UTF-16 page.
    page.insert(0, kUtf8ByteOrderMark);
    plan.pageFileText = std::move(page);
    if (hasPartsFile) {
        // For example, page file "doc.html" gets "doc-parts.txt" in the same folder. That is the
        // name PlanDocument built the parts URL from.
        plan.laterPartsFile = JoinPath(pageFolder, LaterPartsFileName(pageFileName));
        plan.laterPartsText = std::move(laterParts.text);
    }
}

}  // namespace

// Example: 1,500,000 ASCII bytes are 1,500,000 UTF-16 units. That is more than the 1,048,576 units
// that fill 2 MiB, so the page does not fit, although its UTF-8 form would.
bool FitsPageTextLimit(std::size_t utf8Bytes, std::size_t utf16Units) {
    return utf8Bytes <= kPageTextLimit && utf16Units <= kPageTextLimit / sizeof(char16_t);
}

std::u16string LaterPartsFileName(std::u16string_view pageFileName) {
    std::u16string_view stem = pageFileName;
    // Only a lower-case ".html" after at least one character is cut. "doc.html" gives
    // "doc-parts.txt", "doc.htm" gives "doc.htm-parts.txt", and ".html" gives ".html-parts.txt".
    if (stem.size() > 5 && stem.substr(stem.size() - 5) == u".html") stem.remove_suffix(5);
    return std::u16string(stem) + u"-parts.txt";
}

bool FitsPageTextLimit(std::u16string_view page) {
    // A unit count above the UTF-16 limit fails before any UTF-8 bytes are counted.
    if (page.size() > kPageTextLimit / sizeof(char16_t)) return false;
    std::size_t utf8Bytes = 0;
    // Counts the bytes each unit takes in UTF-8. "é" (U+00E9) takes 2, "€" (U+20AC) takes 3, and a
    // surrogate pair takes 4 for its two units.
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char16_t unit = page[i];
        if (unit < 0x80) {
            utf8Bytes += 1;
        } else if (unit < 0x800) {
            utf8Bytes += 2;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < page.size() && page[i + 1] >= 0xDC00 &&
                   page[i + 1] <= 0xDFFF) {
            utf8Bytes += 4;  // a surrogate pair: one four-byte character
            ++i;
        } else {
            utf8Bytes += 3;  // also an unpaired surrogate, which becomes U+FFFD
        }
    }
    return utf8Bytes <= kPageTextLimit;
}

std::u16string QuoteScriptString(std::u16string_view text) {
    std::u16string quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'\'';
    for (char16_t c : text) {
        // Double quotes stay as they are, because the literal is single-quoted.
        switch (c) {
            case u'\\':
                quoted += u"\\\\";
                break;
            case u'\'':
                quoted += u"\\'";
                break;
            case u'\n':
                quoted += u"\\n";
                break;
            case u'\r':
                quoted += u"\\r";
                break;
            // U+2028 and U+2029 are line terminators in JavaScript source, so they are escaped
            // just like CR and LF.
            case u'\u2028':
                quoted += u"\\u2028";
                break;
            case u'\u2029':
                quoted += u"\\u2029";
                break;
            default:
                quoted += c;
        }
    }
    quoted += u'\'';
    return quoted;
}

std::u16string PercentEncode(std::u16string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    // Encodes UTF-8 bytes rather than UTF-16 units, so "é" becomes "%C3%A9" and "a b.html" becomes
    // "a%20b.html".
    const std::string bytes = ConvertUtf16ToUtf8(text.data(), text.size());
    std::u16string encoded;
    encoded.reserve(bytes.size());
    for (char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c)) {
            encoded += static_cast<char16_t>(c);
        } else {
            encoded += u'%';
            // The high nibble comes first: byte 0x2F ("/") gives "%2F".
            encoded += static_cast<char16_t>(kHexDigits[c >> 4]);
            encoded += static_cast<char16_t>(kHexDigits[c & 0x0F]);
        }
    }
    return encoded;
}

std::u16string BuildHostUrl(std::u16string_view host, std::u16string_view fileName) {
    std::u16string url = u"http://";
    url += host;
    url += u'/';
    // The whole file name becomes one encoded path segment. A "/" inside it is escaped rather than
    // read as a folder.
    url += PercentEncode(fileName);
    return url;
}

std::u16string BuildNavigationScript(std::u16string_view host, std::u16string_view fileName) {
    return u"window.location = " + QuoteScriptString(BuildHostUrl(host, fileName)) + u";";
}

bool WritePageFiles(const DocumentPlan& plan) {
    // The parts are written first, so the page never exists without the parts it fetches. If the
    // parts fail, the page is not written at all.
    if (!plan.laterPartsFile.empty() && !WriteWholeFile(plan.laterPartsFile, plan.laterPartsText)) return false;
    if (WriteWholeFile(plan.pageFile, plan.pageFileText)) return true;
    // When the page fails, the parts file is removed so that it is not left alone; the result of
    // the removal is not used.
    if (!plan.laterPartsFile.empty()) RemoveFile(plan.laterPartsFile);
    return false;
}

std::string BuildMarkdownNoticePageUtf8(const std::u16string& documentPath, std::string_view setting,
                                        std::string_view message) {
    const SettingsSection section = TheSettingsStore().file.GetSection("Markdown");
    // The "CSS" value of the "Markdown" section fills the head as it would for a normal page. The
    // notice then stands where the body would be.
    const std::string page = FillMarkdownTemplateHead(true, section.GetValue("CSS"), documentPath);
    return ReplaceAll(page, "__MARKDOWN_BODY__", SettingNotice(setting, message));
}

std::u16string BuildMarkdownNoticePage(const std::u16string& documentPath, std::string_view setting,
                                       std::string_view message) {
    const std::string page = BuildMarkdownNoticePageUtf8(documentPath, setting, message);
    return ConvertUtf8ToUtf16(page.data(), page.size());
}

std::string EncodePageFile(const std::u16string& page) {
    std::string bytes = kUtf8ByteOrderMark;
    bytes += ConvertUtf16ToUtf8(page.data(), page.size());
    return bytes;
}

DocumentPlan PlanDocument(const std::u16string& documentPath, const std::u16string& pageFolder,
                          const std::u16string& pageFileName) {
    DocumentPlan plan;
    const std::u16string pluginFolder = PluginFolder();
    // Set before the kind is decided, so every kind, None included, gets these three mappings in
    // this order.
    plan.mappings = {
        {kAsciiDocAssetsHost, JoinPath(pluginFolder, u"asciidoctor")},
        {kMarkdownAssetsHost, JoinPath(pluginFolder, u"markdown")},
        {kDocumentHost, FolderOfPath(documentPath)},
    };
    switch (DecideDocumentKind(documentPath)) {
        case DocumentKind::Html:
            // HTML is not rebuilt. The browser navigates straight to the file through the document
            // host mapped above.
            plan.action = DocumentAction::RunScript;
            plan.script = BuildNavigationScript(kDocumentHost, FileNameOfPath(documentPath));
            return plan;
        case DocumentKind::Markdown: {
            LaterPartsFile laterParts;
            // The parts URL is fixed before the page is built, so the page can name it. The
            // builder may fill laterParts.text, and PlanUtf8Page treats non-empty text as a parts
            // file.
            laterParts.url = Utf16ToUtf8(BuildHostUrl(kPageHost, LaterPartsFileName(pageFileName)));
            std::string page = MarkdownPageOrNotice(documentPath, &laterParts);
            PlanUtf8Page(plan, std::move(page), pageFolder, pageFileName, std::move(laterParts));
            return plan;
        }
        case DocumentKind::AsciiDoc:
            PlanUtf16Page(plan, BuildAsciiDocPage(documentPath), pageFolder, pageFileName);
            return plan;
        // No kind: the plan keeps its three mappings and the action None.
        case DocumentKind::None:
            return plan;
    }
    // Reached only by a value outside the four enumerators.
    return plan;
}

}  // namespace quillon
