// The page that shows an AsciiDoc document: the "asciidoctor" template of the
// plug-in folder, filled with the style-sheet name and the document's file
// name. The page's script fetches and converts the document in the browser.
#pragma once

#include <string>

namespace quillon {

// The filled template "<plug-in folder>\asciidoctor\loader.html" as UTF-16;
// an empty page when the template is missing or empty. Reads the settings
// (section "AsciiDoc", key "CSS") as they stand at the call. Throws only
// when memory runs out.
std::u16string BuildAsciiDocPage(const std::u16string& documentPath);

}  // namespace quillon
