/*
 * Fills the AsciiDoc loader template twice: first the style-sheet placeholder with the section's
 * "CSS" value, then the file-name placeholder with the document's bare file name as UTF-8.
 */
#include "AsciiDocPage.h"

#include "FileSystem.h"
#include "Placeholders.h"
#include "SettingsStore.h"
#include "TextLoading.h"

namespace quillon {

std::u16string BuildAsciiDocPage(const std::u16string& documentPath) {
    const SettingsSection section = TheSettingsStore().file.GetSection("AsciiDoc");
    const std::u16string templatePath = JoinPath(JoinPath(PluginFolder(), u"asciidoctor"), u"loader.html");
    const std::string page = ReplaceAll(ReadTextFileAsUtf8(templatePath), "__CSS_NAME__", section.GetValue("CSS"));
    return Utf8ToUtf16(ReplaceAll(page, "__ADOC_FILENAME__", Utf16ToUtf8(FileNameOfPath(documentPath))));
}

}  // namespace quillon
