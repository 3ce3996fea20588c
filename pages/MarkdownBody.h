// What the Markdown page builder does around the renderer runs: YAML front
// matter taken off the document and shown as a table, TeX math kept away
// from the SmartyPants pass, and <meta> elements of the document made inert
// (a refresh written in the document must never take the page elsewhere, and
// no content policy can stop one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// A document split into its YAML front matter and the Markdown after it.
// Front matter is a first line "---" (after an optional UTF-8 mark) and
// everything up to the next line that is "---" or "..." (trailing blanks
// allowed); without such a closing line there is no front matter and
// `markdown` is the whole text.
struct FrontMatterSplit {
    std::string_view yaml;      // the lines between the two fences
    std::string_view markdown;  // the text after the closing fence
    bool found = false;
};
FrontMatterSplit SplitFrontMatter(std::string_view document);

// The front matter as a small two-column table: each line "key: value" at
// the left margin starts a row; indented lines and "- item" lines belong to
// the row above and are joined to its value with ", ". Comment and blank
// lines are skipped; quotes around a value are dropped. Everything is
// escaped, so the table carries no markup of the document's.
std::string FrontMatterTable(std::string_view yaml);

// TeX math spans of rendered HTML, "\(" to "\)" and "\[" to "\]" with no
// "<" in between, replaced by tokens that the SmartyPants pass leaves alone,
// and put back afterwards. When the HTML holds the token's marker byte
// itself nothing is set aside.
struct MathSetAside {
    std::string html;                // the HTML with tokens for the spans
    std::vector<std::string> spans;  // the spans, by token number
};
MathSetAside SetMathAside(std::string_view html);
std::string PutMathBack(std::string_view html, const std::vector<std::string>& spans);

// Whether the HTML holds a "<meta" start tag (any letter case).
bool HasMetaElement(std::string_view html);
// The HTML with every "<meta" start tag renamed "<quillon-inert-meta", an
// element that the browser gives no meaning: no refresh, no policy, no
// character set.
std::string NeutraliseMetaElements(std::string_view html);

// A body larger than `kLaterBodyBytes`, placed so that the browser need not
// parse and lay it out in one piece: about the first `kFirstPartBytes` as
// they stand, the rest in parts of about `kLaterPartBytes` inside
// <noscript class="quillon-later"> elements, which a browser that runs the
// page's scripts keeps as plain text, unparsed and unshown, until the page's
// script builds them into the page one by one. Parts are cut only where a
// top-level block starts (a "<" after a blank line, outside every container
// element). A smaller body, one without such a place, or one that names
// "noscript" itself is left as it is; the result is empty then.
constexpr std::size_t kLaterBodyBytes = 256 * 1024;
constexpr std::size_t kFirstPartBytes = 32 * 1024;
constexpr std::size_t kLaterPartBytes = 64 * 1024;
std::string PlaceLargeBodyInParts(std::string_view html);

// The same body for a page whose later parts go to a file of their own,
// which the page's script fetches from `partsUrl`: the first part as it
// stands, then one empty <noscript class="quillon-later"> whose "data-src"
// is the URL and whose "data-bytes" lists the size in bytes of each part,
// in order. `partsText` receives the parts one after another. Where
// PlaceLargeBodyInParts leaves the body as it is, so does this, and
// `partsText` is not touched.
std::string PlaceLargeBodyInPartsFile(std::string_view html, std::string_view partsUrl, std::string& partsText);

}  // namespace quillon
