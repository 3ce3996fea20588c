// How a file is shown: its kind, decided from its extension by the
// extension lists of the settings.
#pragma once

#include <string>

namespace quillon {

enum class DocumentKind { None, Html, Markdown, AsciiDoc };

// The extension of the path's final component (after its last "\" or "/",
// cut before the first ":", which starts a stream name): from the
// component's last "." to its end, dot included, letter case kept. Empty
// when there is no dot, when the only dot is the first character, and for
// "." and "..". A component ending in a dot has the extension ".".
std::u16string ExtensionOfPath(const std::u16string& path);

// The first of the lists "HTML", "Markdown", "AsciiDoc" of section
// "Extensions" that holds the path's extension decides; None when none does.
DocumentKind DecideDocumentKind(const std::u16string& path);

}  // namespace quillon
