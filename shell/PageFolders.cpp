/*
 * Builds and parses the decimal names of page folders and page files. PageFolderName joins a
 * process id and a window handle with a dash. StalePageFolders splits each entry at its first dash
 * and keeps it only when both halves read back as in-range decimals and the process is neither
 * this one nor reported running. IsPageFileName strips one of two suffixes and needs the rest to
 * be a number. ReadDecimal is the shared strict parser: no sign, no spaces, no empty text.
 */
#include "PageFolders.h"

#include <limits>

namespace quillon {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The decimal number that is the whole of `text`, when it fits `limit`.
bool ReadDecimal(std::u16string_view text, std::uint64_t limit, std::uint64_t& value) {
    // Twenty digits is the length of the largest 64-bit value, so longer text can fit no limit.
    if (text.empty() || text.size() > 20) return false;
    value = 0;
    for (char16_t c : text) {
        if (!IsDigit(c)) return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - u'0');
        // Checks value * 10 + digit <= limit without overflowing. With limit 4294967295 and value
        // 429496729, digit 5 passes because (4294967290) / 10 = 429496729, while digit 6 fails
        // because 429496728 < value.
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::u16string PageFolderName(std::uint32_t processId, std::uintptr_t window) {
    const std::string name = std::to_string(processId) + "-" + std::to_string(window);
    return std::u16string(name.begin(), name.end());
}

std::vector<std::u16string> StalePageFolders(const std::vector<std::u16string>& names, std::uint32_t ownProcess,
                                             const std::function<bool(std::uint32_t)>& isRunning) {
    std::vector<std::u16string> stale;
    for (const std::u16string& name : names) {
        // Splits at the first dash, so "12-3-4" is skipped because "3-4" is not decimal.
        const std::size_t dash = name.find(u'-');
        if (dash == std::u16string::npos) continue;
        std::uint64_t process = 0;
        std::uint64_t window = 0;
        if (!ReadDecimal(std::u16string_view(name).substr(0, dash), std::numeric_limits<std::uint32_t>::max(),
                         process) ||
            !ReadDecimal(std::u16string_view(name).substr(dash + 1), std::numeric_limits<std::uintptr_t>::max(),
                         window)) {
            continue;
        }
        // The cast cannot truncate, since ReadDecimal capped process at the 32-bit maximum.
        if (process == ownProcess || isRunning(static_cast<std::uint32_t>(process))) continue;
        stale.push_back(name);
    }
    return stale;
}

bool IsPageFileName(std::u16string_view name) {
    std::uint64_t number = 0;
    for (std::u16string_view suffix : {std::u16string_view(u".html"), std::u16string_view(u"-parts.txt")}) {
        if (EndsWith(name, suffix) && ReadDecimal(name.substr(0, name.size() - suffix.size()),
                                                  std::numeric_limits<std::uint64_t>::max(), number)) {
            return true;
        }
    }
    return false;
}

}  // namespace quillon
