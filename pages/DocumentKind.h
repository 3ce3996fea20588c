// How a file is shown: its kind, decided from its extension by the
// extension lists of the settings.
#pragma once

#include <string>

#include "PathRules.h"

namespace quillon {

enum class DocumentKind { None, Html, Markdown, AsciiDoc };

// The first of the lists "HTML", "Markdown", "AsciiDoc" of section
// "Extensions" that holds the path's extension decides; None when none does.
DocumentKind DecideDocumentKind(const std::u16string& path);

}  // namespace quillon
