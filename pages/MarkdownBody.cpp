/*
 * Prepares Markdown text and its rendered HTML for the page. It splits a leading YAML front-matter
 * block off the document and shows it as a key/value table, and it sets \( \) and \[ \] math spans
 * aside behind numbered markers and puts them back. It also renames meta start tags and cuts an
 * oversized body into parts at top-level block starts. Markers are the SUB byte around a decimal
 * index into the span list, so PutMathBack needs the list SetMathAside returned for that text.
 * Both placing functions use LaterPartCuts and therefore cut at the same offsets.
 */
#include "MarkdownBody.h"

#include <algorithm>
#include <cctype>

#include "MarkdownPage.h"

namespace quillon {

namespace {

// SetMathAside sets nothing aside when its input already holds this byte. So every marker pair
// PutMathBack finds in that output came from SetMathAside.
constexpr char kMathMarker = '\x1A';  // SUB: never part of rendered Markdown

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// CR is stripped as well, so a line from a CRLF file still compares equal to "---".
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The line at `at` without its line end, and the offset just behind it.
std::string_view LineAt(std::string_view text, std::size_t at, std::size_t& next) {
    // Without a further "\n" the line runs to the end and next becomes the size, which ends the
    // callers' loops. For "a\nb": at 0 gives "a" and next 2; at 2 gives "b" and next 3.
    const std::size_t end = text.find('\n', at);
    next = end == std::string_view::npos ? text.size() : end + 1;
    return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

std::string_view Unquoted(std::string_view value) {
    // Strips one matching pair of quotes only. "\"a'" and a lone "\"" stay as they are, and
    // nothing inside is unescaped.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    // Only `text` is folded to lower case, so `lower` must already be lower case. A substring cut
    // short at the end of the input fails here on its size.
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

}  // namespace

FrontMatterSplit SplitFrontMatter(std::string_view document) {
    FrontMatterSplit split;
    split.markdown = document;
    // A UTF-8 byte-order mark may come before the opening fence. When front matter is found, the
    // mark is dropped along with it.
    std::size_t at = document.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::size_t next = 0;
    // The trimmed line must be "---" and the raw line must start with it. So "--- " or "---\r"
    // opens a block, but " ---" does not.
    if (TrimBlanks(LineAt(document, at, next)) != "---" || LineAt(document, at, next).substr(0, 3) != "---") {
        return split;
    }
    // Example: "---\ntitle: x\n---\nBody" gives yaml "title: x\n" and markdown "Body". Without a
    // closing fence, found stays false and markdown is the whole document.
    const std::size_t yamlStart = next;
    for (at = next; at < document.size(); at = next) {
        const std::string_view line = LineAt(document, at, next);
        const std::string_view fence = TrimBlanks(line);
        // A closing fence is "---" or "...", and like the opening one it must start at the line's
        // first byte.
        if ((fence == "---" || fence == "...") && line.substr(0, 3) == fence) {
            split.yaml = document.substr(yamlStart, at - yamlStart);
            split.markdown = document.substr(next);
            split.found = true;
            return split;
        }
    }
    return split;
}

std::string FrontMatterTable(std::string_view yaml) {
    struct Row {
        std::string key;
        std::string value;
    };
    std::vector<Row> rows;
    std::size_t next = 0;
    for (std::size_t at = 0; at < yaml.size(); at = next) {
        const std::string_view line = LineAt(yaml, at, next);
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == '#') continue;
        const std::size_t colon = line.find(':');
        const bool startsRow = !IsBlank(line.front()) && text.front() != '-' && colon != std::string_view::npos;
        if (startsRow) {
            rows.push_back({std::string(TrimBlanks(line.substr(0, colon))),
                            std::string(Unquoted(TrimBlanks(line.substr(colon + 1))))});
            continue;
        }
        // Any other line adds to the last row's value, joined by ", ". So "tags:\n  - a\n  - b"
        // gives one row, "tags" with "a, b".
        std::string_view item = text;
        if (item.front() == '-') item = TrimBlanks(item.substr(1));
        item = Unquoted(item);
        // Lines before any row gather under a row with an empty key.
        if (rows.empty()) rows.push_back({"", ""});
        std::string& value = rows.back().value;
        if (!value.empty() && !item.empty()) value += ", ";
        value += item;
    }
    std::string table = "<table class=\"quillon-front-matter\">\n<tbody>\n";
    for (const Row& row : rows) {
        // Keys and values are escaped only here, so the rows above hold the raw text.
        table += "<tr><th>" + EscapeHtml(row.key) + "</th><td>" + EscapeHtml(row.value) + "</td></tr>\n";
    }
    table += "</tbody>\n</table>\n";
    return table;
}

MathSetAside SetMathAside(std::string_view html) {
    MathSetAside result;
    // The marker byte is already present, so everything is copied unchanged and no spans are
    // returned.
    if (html.find(kMathMarker) != std::string_view::npos) {
        result.html = std::string(html);
        return result;
    }
    result.html.reserve(html.size());
    std::size_t copied = 0;
    std::size_t at = 0;
    // Per kind of span, an offset before which no closer lies ahead of the
    // next "<": an opener there is no math, without another search (so a
    // text of many openers is still read in one pass).
    std::size_t noCloserBefore[2] = {0, 0};
    // Example: "a \(x\) b" becomes "a ", a marker, "0", a marker, " b", and spans holds "\(x\)"
    // with its delimiters.
    while ((at = html.find('\\', at)) != std::string_view::npos && at + 1 < html.size()) {
        const char open = html[at + 1];
        if (open != '(' && open != '[') {
            at += 1;
            continue;
        }
        const int kind = open == '(' ? 0 : 1;
        if (at < noCloserBefore[kind]) {
            at += 2;
            continue;
        }
        const char close[] = {'\\', kind == 0 ? ')' : ']', '\0'};
        // The closer is searched for only before the next "<", so a span never crosses a tag.
        const std::size_t tag = std::min(html.find('<', at + 2), html.size());
        const std::size_t end = html.substr(0, tag).find(close, at + 2);
        if (end == std::string_view::npos) {
            // Later openers of this kind before that "<" can have no closer either, so they are
            // skipped without searching again.
            noCloserBefore[kind] = tag;
            at += 2;
            continue;
        }
        result.html.append(html, copied, at - copied);
        result.html += kMathMarker;
        result.html += std::to_string(result.spans.size());
        result.html += kMathMarker;
        result.spans.emplace_back(html.substr(at, end + 2 - at));
        // Copying resumes just past the two-byte closer.
        at = copied = end + 2;
    }
    result.html.append(html, copied, std::string_view::npos);
    return result;
}

std::string PutMathBack(std::string_view html, const std::vector<std::string>& spans) {
    if (spans.empty()) return std::string(html);
    std::string result;
    result.reserve(html.size());
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = html.find(kMathMarker, at)) != std::string_view::npos) {
        const std::size_t end = html.find(kMathMarker, at + 1);
        // A marker with no partner ends the scan, and the rest is copied as it stands.
        if (end == std::string_view::npos) break;
        std::size_t number = 0;
        bool digits = end > at + 1;
        for (std::size_t i = at + 1; i < end && digits; ++i) {
            digits = html[i] >= '0' && html[i] <= '9';
            number = number * 10 + static_cast<std::size_t>(html[i] - '0');
        }
        // An empty or non-numeric index, or one past the list, is left in place. Searching resumes
        // at its second marker, which may start the next pair.
        if (!digits || number >= spans.size()) {
            at = end;
            continue;
        }
        result.append(html, copied, at - copied);
        result += spans[number];
        at = copied = end + 1;
    }
    result.append(html, copied, std::string_view::npos);
    return result;
}

namespace {

// The offset of the next "<meta" start tag at or after `from`, or npos.
std::size_t FindMetaTag(std::string_view html, std::size_t from) {
    for (std::size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1)) {
        // A "<" too close to the end yields fewer than four bytes, which fails the size check.
        if (!EqualsIgnoringCase(html.substr(at + 1, 4), "meta")) continue;
        // "<meta" at the very end counts as a tag. "<metadata>" does not, because 'd' follows the
        // name.
        const char after = at + 5 < html.size() ? html[at + 5] : '>';
        if (after == '>' || after == '/' || std::isspace(static_cast<unsigned char>(after))) return at;
    }
    return std::string_view::npos;
}

}  // namespace

bool HasMetaElement(std::string_view html) {
    return FindMetaTag(html, 0) != std::string_view::npos;
}

std::string NeutraliseMetaElements(std::string_view html) {
    std::string result;
    result.reserve(html.size());
    std::size_t copied = 0;
    for (std::size_t at = FindMetaTag(html, 0); at != std::string_view::npos; at = FindMetaTag(html, at + 5)) {
        result.append(html, copied, at - copied);
        // Only the five bytes "<meta" are replaced. The attributes stay, and an end tag "</meta>"
        // is never matched.
        result += "<quillon-inert-meta";
        copied = at + 5;
    }
    result.append(html, copied, std::string_view::npos);
    return result;
}

namespace {

// Elements whose content a cut must not fall into: containers of blocks, and
// raw text whose "<" need not start a tag.
bool IsContainerTag(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "blockquote", "ul",      "ol",       "li",        "dl",      "div",     "details", "table",
        "section",    "article", "aside",    "figure",    "nav",     "header",  "footer",  "pre",
        "script",     "style",   "textarea", "template",  "svg",     "math",    "object",  "noscript",
        "select",     "iframe",  "xmp",      "plaintext", "noembed", "noframes"};
    // Case is ignored, so "<DIV>" counts like "<div>".
    for (std::string_view n : kNames) {
        if (EqualsIgnoringCase(name, n)) return true;
    }
    return false;
}

// The offsets where a top-level block starts, at least `step` bytes apart,
// the first at or after `first`.
std::vector<std::size_t> TopLevelCuts(std::string_view html, std::size_t first, std::size_t step) {
    std::vector<std::size_t> cuts;
    std::size_t want = first;
    // The number of open container elements. Other tags, such as "<p>" or "<h1>", never change it.
    long depth = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        // A cut needs depth 0, an offset at or past `want`, and a blank line ("\n\n") just before
        // the "<", so it falls between blocks. With step S, a cut at offset W moves `want` to W+S.
        if (depth == 0 && at >= want && at >= 2 && html[at - 1] == '\n' && html[at - 2] == '\n') {
            cuts.push_back(at);
            want = at + step;
        }
        // A comment is skipped whole. An unclosed one ends the scan, and no later cuts are made.
        if (html.compare(at, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", at + 4);
            if (end == std::string_view::npos) break;
            at = end;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        std::size_t nameStart = at + (closing ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
        if (nameEnd == nameStart || !IsContainerTag(html.substr(nameStart, nameEnd - nameStart))) continue;
        if (!closing) {
            const std::size_t end = html.find('>', nameEnd);
            // A self-closing start tag such as "<div/>" opens nothing.
            if (end != std::string_view::npos && end > nameEnd && html[end - 1] == '/') continue;  // <div/>
        }
        depth += closing ? -1 : 1;
        // A stray end tag cannot push depth below zero and block every later cut.
        if (depth < 0) depth = 0;
    }
    return cuts;
}

// Where a large body is cut into parts; none for a body left as it is.
std::vector<std::size_t> LaterPartCuts(std::string_view html) {
    // A body at or below kLaterBodyBytes is never cut.
    if (html.size() <= kLaterBodyBytes) return {};
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        const std::size_t name = at + 1 < html.size() && html[at + 1] == '/' ? at + 2 : at + 1;
        // Any "<noscript" or "</noscript" prevents cutting. The parts are wrapped in noscript
        // elements, whose content ends at the first "</noscript>".
        if (EqualsIgnoringCase(html.substr(name, 8), "noscript")) return {};
    }
    return TopLevelCuts(html, kFirstPartBytes, kLaterPartBytes);
}

}  // namespace

std::string PlaceLargeBodyInParts(std::string_view html) {
    const std::vector<std::size_t> cuts = LaterPartCuts(html);
    // An empty result means the body stays as it is. A body that gets cut is never empty.
    if (cuts.empty()) return std::string();
    std::string placed;
    // The 64 bytes per part cover the 44 bytes that each wrapper adds.
    placed.reserve(html.size() + cuts.size() * 64);
    // Everything before the first cut stays outside any wrapper. Each later part runs from one cut
    // to the next.
    placed.append(html, 0, cuts[0]);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1] : html.size();
        placed += "<noscript class=\"quillon-later\">";
        placed.append(html, cuts[i], end - cuts[i]);
        placed += "</noscript>\n";
    }
    return placed;
}

std::string PlaceLargeBodyInPartsFile(std::string_view html, std::string_view partsUrl, std::string& partsText) {
    const std::vector<std::size_t> cuts = LaterPartCuts(html);
    // When there are no cuts, partsText is left untouched.
    if (cuts.empty()) return std::string();
    std::string placed;
    placed.reserve(cuts[0] + partsUrl.size() + cuts.size() * 8 + 96);
    placed.append(html, 0, cuts[0]);
    placed += "<noscript class=\"quillon-later\" data-src=\"";
    placed += EscapeHtml(partsUrl);
    placed += "\" data-bytes=\"";
    // Lists the byte length of each later part in order. With cuts at 100 and 250 in a 400-byte
    // body it gives "150 150", and the lengths always add up to the size of partsText.
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1] : html.size();
        if (i > 0) placed += ' ';
        placed += std::to_string(end - cuts[i]);
    }
    placed += "\"></noscript>\n";
    // Every byte from the first cut onward goes to the parts text, and the page keeps only the
    // first part and this one empty element.
    partsText.assign(html, cuts[0], std::string_view::npos);
    return placed;
}

}  // namespace quillon
