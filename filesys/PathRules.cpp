/*
 * Splits and joins paths as plain UTF-16 text, without touching any file: "\" and "/" both
 * separate, and FolderOfPath never cuts into the root that RootLength measures. Each splitting
 * function starts from the index LastSeparator returns, or from npos when the path has no
 * separator.
 */
#include "PathRules.h"

namespace quillon {
namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool StartsWithDrive(const std::u16string& path) {
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':';
}

// Length of the part of a path that stays whole as a folder: a drive ("C:"),
// with the separators that follow it ("C:\"), or a leading run of separators.
std::size_t RootLength(const std::u16string& path) {
    // The drive is counted first, then the separators after it: "C:\\x" gives 2 + 2 = 4, "\\srv"
    // gives 2, and "C:x" gives 2.
    std::size_t length = StartsWithDrive(path) ? 2 : 0;
    while (length < path.size() && IsSeparator(path[length])) ++length;
    return length;
}

std::size_t LastSeparator(const std::u16string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i - 1;
    }
    return std::u16string::npos;
}

}  // namespace

std::u16string FolderOfPath(const std::u16string& path) {
    std::size_t root = RootLength(path);
    std::size_t last = LastSeparator(path);
    // Here the cut would fall inside the root. For example, "C:\x.ini" has root 3 and its last
    // separator at 2, so the result is "C:\".
    if (last == std::u16string::npos || last < root) return path.substr(0, root);
    std::size_t end = last;
    while (end > root && IsSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::u16string FileNameOfPath(const std::u16string& path) {
    std::size_t last = LastSeparator(path);
    if (last != std::u16string::npos) return path.substr(last + 1);
    return StartsWithDrive(path) ? path.substr(2) : path;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    // Only a folder of exactly two units counts as a bare drive. A longer folder such as "C:x"
    // still gets a backslash.
    if (folder.empty() || IsSeparator(folder.back()) || (folder.size() == 2 && StartsWithDrive(folder))) {
        return folder + name;
    }
    return folder + u'\\' + name;
}

std::u16string ExtensionOfPath(const std::u16string& path) {
    const std::size_t separator = LastSeparator(path);
    const std::size_t start = separator == std::u16string::npos ? 0 : separator + 1;
    // The cut at the first ":" removes a stream name. For example, "a.b.txt:s" gives the component
    // "a.b.txt", whose extension is ".txt".
    std::size_t end = path.find(u':', start);
    if (end == std::u16string::npos) end = path.size();

    const std::u16string component = path.substr(start, end - start);
    if (component == u"." || component == u"..") return std::u16string();
    const std::size_t dot = component.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0) return std::u16string();
    return component.substr(dot);
}

}  // namespace quillon
