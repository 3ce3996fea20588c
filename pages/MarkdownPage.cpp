#include "MarkdownPage.h"

#include <cstdint>
#include <stdexcept>

#include "AsciiText.h"
#include "DocumentDispatch.h"
#include "FileSystem.h"
#include "MarkdownBody.h"
#include "MarkdownRun.h"
#include "Placeholders.h"
#include "SettingsStore.h"
#include "TextLoading.h"
#include "UnicodeText.h"
#include "hoedown.h"

namespace quillon {

namespace {

constexpr char kUtf8Meta[] = "<meta charset='utf-8'>";

}  // namespace

std::vector<std::string> SplitHoedownArgs(const std::string& value) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && IsAsciiSpace(value[at])) ++at;
        const std::size_t start = at;
        while (at < value.size() && !IsAsciiSpace(value[at])) ++at;
        if (at > start) words.emplace_back(value, start, at - start);
    }
    return words;
}

int ReadSmartypantsSwitch(const std::string& value) {
    const DecimalPrefix number = ReadDecimalPrefix(value);
    if (!number.hasDigits) {
        throw std::invalid_argument("\"UseSmartypants\" is not a number: \"" + value + "\"");
    }
    if (!FitsInt32(number.value)) {
        throw std::out_of_range("\"UseSmartypants\" is outside the 32-bit range: \"" + value + "\"");
    }
    return static_cast<int>(number.value);
}

std::string EscapeHtml(std::string_view text) {
    hoedown_buffer* buffer = hoedown_buffer_new(64);
    hoedown_escape_html(buffer, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0);
    std::string escaped(buffer->size ? reinterpret_cast<const char*>(buffer->data) : "", buffer->size);
    hoedown_buffer_free(buffer);
    return escaped;
}

std::string SettingNotice(std::string_view setting, std::string_view message) {
    std::string notice = "<div class=\"quillon-notice\"><p>The setting \"";
    notice += EscapeHtml(setting);
    notice += "\" could not be used";
    if (message.empty()) {
        notice += ".</p>";
    } else {
        notice += ":</p><pre>";
        notice += EscapeHtml(message);
        notice += "</pre>";
    }
    notice += "</div>\n";
    return notice;
}

std::string HoedownArgsNotice(std::string_view message) {
    while (!message.empty() && IsAsciiSpace(message.back())) message.remove_suffix(1);
    return SettingNotice("HoedownArgs", message);
}

std::string FillMarkdownTemplateHead(bool utf8, std::string_view css, const std::u16string& documentPath) {
    const std::u16string templatePath = JoinPath(JoinPath(PluginFolder(), u"markdown"), u"loader.html");
    std::string page = ReadTextFileAsUtf8(templatePath);
    page = ReplaceAll(page, "__META__", utf8 ? kUtf8Meta : "");
    page = ReplaceAll(page, "__CSS_NAME__", css);
    return ReplaceAll(page, "__DOCUMENT_NAME__", EscapeHtml(Utf16ToUtf8(FileNameOfPath(documentPath))));
}

namespace {

// The page for the document, its last placeholder filled by `finish` (page
// text, placeholder, body) while the run lock is still held.
template <typename Finish>
auto BuildMarkdownPageWith(const std::u16string& documentPath, LaterPartsFile* laterParts, Finish finish) {
    // The encoding of the document's text comes with it: for a file read byte
    // for byte it was found while reading, for a converted one it is
    // detected on the converted text.
    TextEncoding encoding = TextEncoding::NotText;
    std::string documentText = ReadTextFileAsUtf8(documentPath, encoding);
    const SettingsSection section = TheSettingsStore().file.GetSection("Markdown");

    // 8-bit text is in the system's code page; as it stands its letters
    // outside ASCII would all become U+FFFD in the page.
    if (encoding == TextEncoding::EightBit) {
        documentText = EightBitToUtf8(documentText);
        encoding = TextEncoding::Utf8;
    }
    const bool isUtf8 = encoding == TextEncoding::Utf8Bom || encoding == TextEncoding::Utf8;
    // YAML front matter is shown as a table, not rendered as Markdown. The
    // Markdown after it is a suffix of the text, so it ends at the same zero.
    const FrontMatterSplit frontMatter = SplitFrontMatter(documentText);
    const std::string frontMatterTable = frontMatter.found ? FrontMatterTable(frontMatter.yaml) : std::string();
    const std::size_t markdownStart = documentText.size() - frontMatter.markdown.size();

    const std::vector<std::string> words = SplitHoedownArgs(section.GetValue("HoedownArgs"));
    std::vector<const char*> argv;
    argv.reserve(words.size() + 1);
    argv.push_back("hoedown");
    for (const std::string& word : words) argv.push_back(word.c_str());
    const bool argsFit = words.size() <= kMaxHoedownArgsWords;

    // Released on every path out, after the run texts it still holds.
    MarkdownRunSlots slots;

    std::string notice;
    if (argsFit) {
        slots.Render(documentText.c_str() + markdownStart, static_cast<int>(argv.size()), argv.data());
        if (slots.RenderedHtml() == nullptr) notice = HoedownArgsNotice(slots.RunMessages());
    } else {
        notice = HoedownArgsNotice("It holds " + std::to_string(words.size()) + " words; at most " +
                                   std::to_string(kMaxHoedownArgsWords) + " can be used.");
    }
    // The document has been rendered; it is not needed again.
    std::string().swap(documentText);

    const int useSmartypants = ReadSmartypantsSwitch(section.GetValue("UseSmartypants"));
    std::string_view body = notice;
    std::string smartBody;
    if (slots.RenderedHtml() != nullptr) {
        if (useSmartypants != 0) {
            // TeX is set aside: typographic quotes and dashes in math, and a
            // row break "\\" made into a control space "\ ", would change
            // the formula.
            const MathSetAside math = SetMathAside(slots.RenderedHtmlText());
            const char* smartyArgv[] = {"smartypants"};
            slots.Smarten(math.html.c_str(), 1, smartyArgv);
            ReleaseRunText(slots.TakeRenderedHtml());
            smartBody = PutMathBack(slots.SmartyHtmlText(), math.spans);
            ReleaseRunText(slots.TakeSmartyHtml());
            body = smartBody;
        } else {
            // Without SmartyPants the body is the rendered text as it stands;
            // a copy of it would change nothing but the cost.
            body = slots.RenderedHtmlText();
        }
    }

    const std::string page = FillMarkdownTemplateHead(isUtf8, section.GetValue("CSS"), documentPath);
    // The front matter goes in front of the body, and <meta> elements of the
    // document are made inert; a body without either goes in as it stands.
    std::string safeBody;
    if (!frontMatterTable.empty() || HasMetaElement(body)) {
        safeBody = frontMatterTable + NeutraliseMetaElements(body);
        body = safeBody;
    }
    // A large body reaches the browser in parts that it can take one by one;
    // those of a body too large for a page given as text come from a file
    // of their own.
    std::string placedBody;
    // A body of at most half the limit in bytes fits as both forms.
    if (laterParts != nullptr && body.size() > kPageTextLimit / sizeof(char16_t)) {
        const Utf8Measure measure = MeasureUtf8(body.data(), body.size());
        if (measure.valid && !FitsPageTextLimit(body.size(), measure.utf16Units)) {
            placedBody = PlaceLargeBodyInPartsFile(body, laterParts->url, laterParts->text);
        }
    }
    if (placedBody.empty()) placedBody = PlaceLargeBodyInParts(body);
    if (!placedBody.empty()) body = placedBody;
    // The run texts are released behind the last pass, while the lock is
    // still held.
    return finish(page, "__MARKDOWN_BODY__", body);
}

}  // namespace

std::string BuildMarkdownPageUtf8(const std::u16string& documentPath, LaterPartsFile* laterParts) {
    return BuildMarkdownPageWith(documentPath, laterParts, ReplaceAll);
}

std::u16string BuildMarkdownPage(const std::u16string& documentPath) {
    // The last pass goes straight into the UTF-16 page.
    return BuildMarkdownPageWith(documentPath, nullptr, ReplaceAllAsUtf16);
}

}  // namespace quillon
