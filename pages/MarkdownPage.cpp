#include "MarkdownPage.h"

#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "FileSystem.h"
#include "MarkdownBody.h"
#include "MarkdownRun.h"
#include "Placeholders.h"
#include "SettingsStore.h"
#include "TextLoading.h"

namespace quillon {

namespace {

constexpr char kUtf8Meta[] = "<meta charset='utf-8'>";

bool IsArgumentSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Frees whatever the runs left in the output slots and clears the borrowed
// input slots; runs while the lock is still held, on every path out.
struct RunSlotsCleanup {
    RunSlotsCleanup() = default;
    RunSlotsCleanup(const RunSlotsCleanup&) = delete;
    RunSlotsCleanup& operator=(const RunSlotsCleanup&) = delete;
    ~RunSlotsCleanup() {
        if (RenderedHtml != nullptr) ReleaseRunText(RenderedHtml);
        if (SmartyHtml != nullptr) ReleaseRunText(SmartyHtml);
        RenderedHtml = nullptr;
        SmartyHtml = nullptr;
        MarkdownSource = nullptr;
        SmartySource = nullptr;
    }
};

}  // namespace

std::vector<std::string> SplitHoedownArgs(const std::string& value) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && IsArgumentSpace(value[at])) ++at;
        const std::size_t start = at;
        while (at < value.size() && !IsArgumentSpace(value[at])) ++at;
        if (at > start) words.emplace_back(value, start, at - start);
    }
    return words;
}

int ReadSmartypantsSwitch(const std::string& value) {
    std::size_t at = 0;
    while (at < value.size() && IsArgumentSpace(value[at])) ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
        negative = value[at] == '-';
        ++at;
    }
    if (at >= value.size() || value[at] < '0' || value[at] > '9') {
        throw std::invalid_argument("\"UseSmartypants\" is not a number: \"" + value + "\"");
    }
    // Saturates just past the largest magnitude, so long digit runs cannot wrap.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (value[at] - '0');
        if (magnitude > kLimit) magnitude = kLimit + 1;
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX) {
        throw std::out_of_range("\"UseSmartypants\" is outside the 32-bit range: \"" + value + "\"");
    }
    return static_cast<int>(number);
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string HoedownArgsNotice(std::string_view message) {
    std::string notice = "<div class=\"quillon-notice\"><p>The setting \"HoedownArgs\" could not be used";
    while (!message.empty() && IsArgumentSpace(message.back())) message.remove_suffix(1);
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

std::u16string BuildMarkdownPage(const std::u16string& documentPath) {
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

    std::lock_guard<std::mutex> lock(MarkdownRunLock());
    RunSlotsCleanup cleanup;

    std::string notice;
    if (argsFit) {
        MarkdownSource = documentText.c_str() + markdownStart;
        RenderedHtml = nullptr;
        RunMessages.clear();
        RunRenderer(static_cast<int>(argv.size()), argv.data());
        MarkdownSource = nullptr;
        if (RenderedHtml == nullptr) notice = HoedownArgsNotice(RunMessages);
    } else {
        notice = HoedownArgsNotice("It holds " + std::to_string(words.size()) + " words; at most " +
                                   std::to_string(kMaxHoedownArgsWords) + " can be used.");
    }
    // The renderer has its own copy now; the document is not needed again.
    std::string().swap(documentText);

    SmartySource = RenderedHtml;
    const int useSmartypants = ReadSmartypantsSwitch(section.GetValue("UseSmartypants"));
    std::string_view body = notice;
    std::string smartBody;
    if (RenderedHtml != nullptr) {
        if (useSmartypants != 0) {
            // TeX is set aside: typographic quotes and dashes in math, and a
            // row break "\\" made into a control space "\ ", would change
            // the formula.
            const MathSetAside math = SetMathAside(RenderedHtml);
            SmartySource = math.html.c_str();
            SmartyHtml = nullptr;
            const char* smartyArgv[] = {"smartypants"};
            RunSmartypants(1, smartyArgv);
            SmartySource = nullptr;
            ReleaseRunText(RenderedHtml);
            RenderedHtml = nullptr;
            smartBody = PutMathBack(SmartyHtml != nullptr ? SmartyHtml : "", math.spans);
            ReleaseRunText(SmartyHtml);
            SmartyHtml = nullptr;
            body = smartBody;
        } else {
            // Without SmartyPants the body is the rendered text as it stands;
            // a copy of it would change nothing but the cost.
            body = RenderedHtml;
        }
    }

    const std::u16string templatePath = JoinPath(JoinPath(PluginFolder(), u"markdown"), u"loader.html");
    std::string page = ReadTextFileAsUtf8(templatePath);
    page = ReplaceAll(page, "__META__", isUtf8 ? kUtf8Meta : "");
    page = ReplaceAll(page, "__CSS_NAME__", section.GetValue("CSS"));
    page = ReplaceAll(page, "__DOCUMENT_NAME__", EscapeHtml(Utf16ToUtf8(FileNameOfPath(documentPath))));
    // The front matter goes in front of the body, and <meta> elements of the
    // document are made inert; a body without either goes in as it stands.
    std::string safeBody;
    if (!frontMatterTable.empty() || HasMetaElement(body)) {
        safeBody = frontMatterTable + NeutraliseMetaElements(body);
        body = safeBody;
    }
    // The last pass goes straight into the UTF-16 page; the run texts are
    // released behind it, while the lock is still held.
    return ReplaceAllAsUtf16(page, "__MARKDOWN_BODY__", body);
}

}  // namespace quillon
