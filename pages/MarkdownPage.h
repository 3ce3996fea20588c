// The page that shows a Markdown document: the document rendered by the
// Markdown runs under the options of the settings, optionally given
// SmartyPants punctuation, and poured into the "markdown" template of the
// plug-in folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The renderer's argument vector holds at most this many words of
// "HoedownArgs" (behind its entry 0, "hoedown").
constexpr std::size_t kMaxHoedownArgsWords = 511;

// The page for the Markdown document at `documentPath`, as UTF-16: the
// template "<plug-in folder>\markdown\loader.html" with "__META__",
// "__CSS_NAME__", "__DOCUMENT_NAME__" (the file name, escaped, for the
// title) and "__MARKDOWN_BODY__" filled in that order, from one copy of
// section "Markdown". A missing template gives an empty page.
//
// 8-bit text is decoded with the system's ANSI code page. YAML front matter
// is shown as a table in front of the body; TeX math is kept out of the
// SmartyPants pass; <meta> elements in the body are made inert.
//
// When "HoedownArgs" cannot be used (help or version asked for, an option
// error, an input file that cannot be opened, more words than the renderer
// takes) the body is a short notice, <div class="quillon-notice">, quoting
// what the run reported.
//
// Throws std::invalid_argument when "UseSmartypants" is missing, empty or
// not a number, std::out_of_range when it is outside the signed 32-bit
// range, std::system_error when the run lock cannot be taken, and
// std::bad_alloc. The run lock is released and the run texts are freed on
// every path.
std::u16string BuildMarkdownPage(const std::u16string& documentPath);

// The same page as the UTF-8 bytes it is assembled from, before the
// conversion: BuildMarkdownPage is this text converted to UTF-16 (with
// invalid sequences as U+FFFD). Throws what BuildMarkdownPage throws.
//
// With `laterParts`, a body too large to be handed to the browser as text
// (valid UTF-8 above kPageTextLimit) keeps only its first part in the page;
// the rest goes to `laterParts->text`, which belongs in a file the page
// fetches from `laterParts->url` (PlaceLargeBodyInPartsFile). That text
// stays empty when the whole body is in the page.
struct LaterPartsFile {
    std::string url;
    std::string text;
};
std::string BuildMarkdownPageUtf8(const std::u16string& documentPath, LaterPartsFile* laterParts = nullptr);

// The words of a "HoedownArgs" value: maximal runs of bytes other than
// space, tab, line feed, vertical tab, form feed and carriage return. No
// quoting or escaping.
std::vector<std::string> SplitHoedownArgs(const std::string& value);

// The value of "UseSmartypants" as a decimal integer: optional white space,
// an optional sign, at least one digit, stopping at the first non-digit.
// Throws std::invalid_argument without a digit, std::out_of_range outside
// the signed 32-bit range.
int ReadSmartypantsSwitch(const std::string& value);

// The text with &, <, >, " and ' written as character references.
std::string EscapeHtml(std::string_view text);

// A body saying that the setting `setting` of section "Markdown" could not
// be used, quoting `message` (why), escaped, when it is not empty.
std::string SettingNotice(std::string_view setting, std::string_view message);

// The body shown instead of the document when "HoedownArgs" cannot be used;
// `message` (what the run reported, or why it was not run) is quoted without
// its trailing white space.
std::string HoedownArgsNotice(std::string_view message);

// The Markdown template of the plug-in folder with "__META__" (the UTF-8
// meta element when `utf8`), "__CSS_NAME__" and "__DOCUMENT_NAME__" (the
// escaped file name of `documentPath`) filled in that order; the body's
// placeholder is left for the caller.
std::string FillMarkdownTemplateHead(bool utf8, std::string_view css, const std::u16string& documentPath);

}  // namespace quillon
