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

DocumentKind DecideDocumentKind(const std::u16string& path) {
    const std::u16string extension = ExtensionOfPath(path);
    for (const KindList& list : kKindLists) {
        if (IsExtensionListed(extension, list.listKey)) return list.kind;
    }
    return DocumentKind::None;
}

}  // namespace quillon
