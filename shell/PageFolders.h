// The page folders of the lister windows: "<process id>-<window handle>",
// both in decimal, below "QuillonPages" in the user-data folder (or the
// temporary folder). A window's page file is "<n>.html", and the later parts
// of its body are in "<n>-parts.txt" beside it. A host that ends without
// closing its windows (a crash) leaves its folders behind; the next process
// that writes a page removes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

constexpr char16_t kPagesFolderName[] = u"QuillonPages";

// "<processId>-<window>".
std::u16string PageFolderName(std::uint32_t processId, std::uintptr_t window);

// The page folders among `names` (entries of "QuillonPages") that belong to
// a process other than `ownProcess` for which `isRunning` says false.
std::vector<std::u16string> StalePageFolders(const std::vector<std::u16string>& names, std::uint32_t ownProcess,
                                             const std::function<bool(std::uint32_t)>& isRunning);

// Whether the name is one the plug-in gives its page files: "<n>.html" or
// "<n>-parts.txt" with n decimal digits. Nothing else in a page folder is
// ever removed.
bool IsPageFileName(std::u16string_view name);

}  // namespace quillon
