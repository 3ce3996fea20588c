// How one file is shown in a ready browser: the virtual host mappings made
// first, in order, then one action (run a script, show a page, or nothing).
// The shell carries the plan out against the browser; the tools print it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct HostMapping {
    std::u16string host;
    std::u16string folder;
};

enum class DocumentAction {
    None,          // the browser keeps its page
    RunScript,     // run `script` (it navigates to the file on the document host)
    ShowPage,      // hand `page` to the browser as text
    ShowPageFile,  // write `laterPartsText` to `laterPartsFile` when there is one, `pageFileText`
                   // to `pageFile`, then run `script` (it navigates there)
};

struct DocumentPlan {
    std::vector<HostMapping> mappings;  // made in this order, before the action
    DocumentAction action = DocumentAction::None;
    std::u16string script;
    std::u16string page;            // ShowPage: the page
    std::u16string pageFile;        // ShowPageFile: where the page goes
    std::string pageFileText;       // ShowPageFile: the file's bytes, EncodePageFile of the page
    std::u16string laterPartsFile;  // ShowPageFile: where the later parts of a large body go, or ""
    std::string laterPartsText;     // ShowPageFile: those parts' bytes
};

// The largest page the browser takes as text, in bytes of its UTF-8 form and
// of its UTF-16 form alike.
constexpr std::size_t kPageTextLimit = 2 * 1024 * 1024;

// The plan for the file at `documentPath`. Three hosts are mapped for every
// kind, in this order: the AsciiDoc assets host to "<plug-in folder>\asciidoctor",
// the Markdown assets host to "<plug-in folder>\markdown", the document host to
// the file's folder. The kind comes from the extension lists: HTML runs the
// navigation script to the file on the document host, Markdown and AsciiDoc
// show their page, no kind does nothing. A page above kPageTextLimit goes to
// the file `pageFileName` in `pageFolder` instead, that folder mapped to the
// page host as a fourth mapping, and the script navigates to it there. A
// Markdown body that alone is above the limit keeps its later parts in the
// file LaterPartsFileName(pageFileName) beside it, which the page fetches.
//
// A Markdown page that cannot be built because of a setting ("UseSmartypants"
// missing or not a number) becomes a notice page naming the setting. Throws
// only what the page builders throw otherwise (std::bad_alloc,
// std::system_error when the run lock cannot be taken).
DocumentPlan PlanDocument(const std::u16string& documentPath, const std::u16string& pageFolder,
                          const std::u16string& pageFileName);

// Whether the page is at most kPageTextLimit bytes both as UTF-8 and as UTF-16.
bool FitsPageTextLimit(std::u16string_view page);
// The same for a page of `utf8Bytes` bytes of UTF-8 that become `utf16Units` units.
bool FitsPageTextLimit(std::size_t utf8Bytes, std::size_t utf16Units);

// The file beside the page file "NAME.html" that holds the later parts of
// its body: "NAME-parts.txt". Its type is plain text, so that the browser
// never shows it as a page of its own.
std::u16string LaterPartsFileName(std::u16string_view pageFileName);

// The text as a single-quoted script string, quotes included: every "\" and
// "'" gets a backslash in front, line breaks (CR, LF, U+2028, U+2029) become
// escape sequences, everything else is copied.
std::u16string QuoteScriptString(std::u16string_view text);

// The UTF-8 bytes of the text with every byte other than the unreserved
// characters of a URL (ASCII letters, digits, "-", ".", "_", "~") written as
// "%" and two upper-case hexadecimal digits.
std::u16string PercentEncode(std::u16string_view text);

// "http://HOST/NAME" with the file name percent-encoded.
std::u16string BuildHostUrl(std::u16string_view host, std::u16string_view fileName);

// "window.location = 'http://HOST/NAME';", the address as BuildHostUrl gives it.
std::u16string BuildNavigationScript(std::u16string_view host, std::u16string_view fileName);

// Writes the files of a ShowPageFile plan: the later parts of the body
// first, if any, then the page. False when either cannot be written; the
// parts file is removed again when the page cannot be written.
bool WritePageFiles(const DocumentPlan& plan);

// The Markdown template of the document at `documentPath` filled with a
// notice instead of the document: the setting `setting` of section
// "Markdown" could not be used, `message` says why.
std::u16string BuildMarkdownNoticePage(const std::u16string& documentPath, std::string_view setting,
                                       std::string_view message);
// The same page as the UTF-8 bytes it is assembled from, before the conversion.
std::string BuildMarkdownNoticePageUtf8(const std::u16string& documentPath, std::string_view setting,
                                        std::string_view message);

// What a page file holds: the page as UTF-8 after a byte-order mark.
std::string EncodePageFile(const std::u16string& page);

}  // namespace quillon
