#include "DocumentKind.h"

#include "SettingsStore.h"

namespace quillon {

namespace {

struct KindList {
    const char* listKey;
    DocumentKind kind;
};

// Tested in this order; the first list holding the extension wins.
constexpr KindList kKindLists[] = {
    {"HTML", DocumentKind::Html},
    {"Markdown", DocumentKind::Markdown},
    {"AsciiDoc", DocumentKind::AsciiDoc},
};

}  // namespace

std::u16string ExtensionOfPath(const std::u16string& path) {
    const std::size_t separator = path.find_last_of(u"\\/");
    const std::size_t start = separator == std::u16string::npos ? 0 : separator + 1;
    std::size_t end = path.find(u':', start);
    if (end == std::u16string::npos) end = path.size();

    const std::u16string component = path.substr(start, end - start);
    if (component == u"." || component == u"..") return std::u16string();
    const std::size_t dot = component.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0) return std::u16string();
    return component.substr(dot);
}

DocumentKind DecideDocumentKind(const std::u16string& path) {
    const std::u16string extension = ExtensionOfPath(path);
    for (const KindList& list : kKindLists) {
        if (IsExtensionListed(extension, list.listKey)) return list.kind;
    }
    return DocumentKind::None;
}

}  // namespace quillon
