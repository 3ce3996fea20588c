// The virtual host names the browser maps to folders. The page templates in
// plugin-files/ address the first three by absolute URL; the fourth serves a
// page too large to be handed to the browser as text, written to a folder of
// the plug-in's own.
// They live under the reserved ".example" domain, so they never reach a
// real site.
#pragma once

namespace quillon {

constexpr char16_t kDocumentHost[] = u"document.quillon.example";           // the shown file's folder
constexpr char16_t kMarkdownAssetsHost[] = u"markdown.quillon.example";     // <plug-in folder>\markdown
constexpr char16_t kAsciiDocAssetsHost[] = u"asciidoctor.quillon.example";  // <plug-in folder>\asciidoctor
constexpr char16_t kPageHost[] = u"page.quillon.example";                   // the lister window's page folder

}  // namespace quillon
