#include "SettingsStore.h"

#include <cstring>
#include <exception>

#include "AsciiText.h"
#include "FileSystem.h"

namespace quillon {
namespace {

constexpr char16_t kSettingsFileName[] = u"quillon.ini";

// ASCII letters equal regardless of case, every other unit exactly.
bool EqualsIgnoringAsciiCase(char16_t a, char16_t b) {
    return LowerAscii(a) == LowerAscii(b);
}

// The candidate "." + entry (each byte one unit) equals the extension.
bool EntryMatches(const char* entry, std::size_t length, const std::u16string& extension) {
    if (extension.size() != length + 1 || extension[0] != u'.') return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (!EqualsIgnoringAsciiCase(static_cast<unsigned char>(entry[i]), extension[i + 1])) return false;
    }
    return true;
}

}  // namespace

SettingsStore& TheSettingsStore() {
    static SettingsStore store;
    return store;
}

namespace {

// The host's default settings path, decoded: the field's bytes up to its
// first zero byte, never more than its 260 bytes.
std::u16string HostSettingsFilePath() {
    const auto& record = TheSettingsStore().hostDefaults;
    const char* field = reinterpret_cast<const char*>(record.data() + kHostDefaultsPathOffset);
    const void* zero = std::memchr(field, 0, kHostDefaultsPathSize);
    std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : kHostDefaultsPathSize;
    if (length == 0) return std::u16string();
    return DecodeFileSystemText(std::string(field, length));
}

}  // namespace

std::u16string DefaultSettingsFolder() {
    return FolderOfPath(HostSettingsFilePath());
}

std::u16string SettingsPath() {
    // No default settings path (no record yet, an empty one, or one that
    // cannot be decoded): no settings file, rather than a bare name in
    // whatever the current folder is.
    std::u16string hostFile = HostSettingsFilePath();
    if (hostFile.empty()) return std::u16string();
    return JoinPath(FolderOfPath(hostFile), kSettingsFileName);
}

void ApplyHostDefaults(const void* record) {
    if (!record) return;
    SettingsStore& store = TheSettingsStore();
    try {
        std::memcpy(store.hostDefaults.data(), record, kHostDefaultsSize);
        store.file.Clear();
        std::u16string path = SettingsPath();
        if (path.empty()) return;
        if (TestPath(path) == PathState::Missing) {
            // Seed absent or target not writable: absorbed, the load below
            // then finds nothing and the settings stay empty.
            CopyFileNoOverwrite(JoinPath(PluginFolder(), kSettingsFileName), path);
        }
        store.file.Load(path);
    } catch (...) {
        // Out of memory while reading or parsing: no settings rather than
        // half of them.
        store.file.Clear();
    }
}

bool IsExtensionListed(const std::u16string& extension, const std::string& listKey) {
    std::string list = TheSettingsStore().file.GetSection("Extensions").GetValue(listKey);
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        std::size_t end = comma == std::string::npos ? list.size() : comma;
        if (EntryMatches(list.data() + start, end - start, extension)) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

std::string BuildDetectString() {
    SettingsSection extensions = TheSettingsStore().file.GetSection("Extensions");
    std::string lists =
        extensions.GetValue("HTML") + "," + extensions.GetValue("Markdown") + "," + extensions.GetValue("AsciiDoc");
    std::string result = "EXT=\"";
    for (char c : lists) {
        if (c == ',') {
            result += "\"|EXT=\"";
        } else {
            result += c;
        }
    }
    result += '"';
    return result;
}

void CopyDetectString(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    try {
        std::string rule = BuildDetectString();
        if (static_cast<std::size_t>(size) >= rule.size() + 1) {
            std::memcpy(buffer, rule.c_str(), rule.size() + 1);
            return;
        }
    } catch (...) {
        // Out of memory: the host gets the empty rule below.
    }
    buffer[0] = '\0';
}

}  // namespace quillon
