// The process-wide settings: the host's defaults record and the loaded
// "quillon.ini", plus the file-type lists derived from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Settings.h"

namespace quillon {

// The 272-byte record the host passes to ListSetDefaultParams.
constexpr std::size_t kHostDefaultsSize = 272;
constexpr std::size_t kHostDefaultsPathOffset = 12;
constexpr std::size_t kHostDefaultsPathSize = 260;

struct SettingsStore {
    std::array<std::uint8_t, kHostDefaultsSize> hostDefaults{};  // all zero until the first call
    SettingsFile file;
};

// The one instance of the process.
SettingsStore& TheSettingsStore();

// The folder of the host's default settings path (UTF-16), "" before any record.
std::u16string DefaultSettingsFolder();
// DefaultSettingsFolder() joined with "quillon.ini".
std::u16string SettingsPath();
// Stores the record, seeds "quillon.ini" from the plug-in folder when nothing
// is at the settings path, and loads it. Never throws.
void ApplyHostDefaults(const void* record);

// Path rules shared by the settings and page code. Separators are "\" and "/".
std::u16string FolderOfPath(const std::u16string& path);
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
std::u16string FileNameOfPath(const std::u16string& path);

// Whether the comma-separated list under `listKey` of section "Extensions"
// holds `extension` (given with its dot), ASCII letters matched without case.
bool IsExtensionListed(const std::u16string& extension, const std::string& listKey);
// The host's detection rule, e.g. EXT="md"|EXT="markdown".
std::string BuildDetectString();

}  // namespace quillon
