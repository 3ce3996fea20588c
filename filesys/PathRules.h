// Path rules shared by the settings, the pages, the shell and the tools: the
// folder, file name and extension of a path, and joining a folder and a name.
// Separators are "\" and "/"; a drive ("C:") and a leading run of separators
// form a root that stays whole.
#pragma once

#include <string>

namespace quillon {

// The path without its final component and the separators before it; a root
// stays whole ("C:\x.ini" -> "C:\", "C:x.ini" -> "C:"), a bare name gives "".
std::u16string FolderOfPath(const std::u16string& path);

// One backslash between the two, none after an empty folder, a folder ending
// with a separator, or a bare drive ("C:").
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

// The final component: what follows the last separator (or the drive).
std::u16string FileNameOfPath(const std::u16string& path);

// The extension of the path's final component (after its last "\" or "/",
// cut before the first ":", which starts a stream name): from the
// component's last "." to its end, dot included, letter case kept. Empty
// when there is no dot, when the only dot is the first character, and for
// "." and "..". A component ending in a dot has the extension ".".
std::u16string ExtensionOfPath(const std::u16string& path);

}  // namespace quillon
