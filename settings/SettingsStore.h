// The process-wide settings: the host's defaults record and the loaded
// "quillon.ini", plus the file-type lists derived from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "PathRules.h"
#include "Settings.h"

namespace quillon {

// The 272-byte record the host passes to ListSetDefaultParams, little-endian:
// record size (4 bytes), interface version low and high (4 bytes each), then
// the host's default settings path, 8-bit text in the ANSI code page ended by
// a zero byte within its 260 bytes (or not at all).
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
// DefaultSettingsFolder() joined with "quillon.ini"; "" while the record's
// path field is empty.
std::u16string SettingsPath();
// Stores the record (272 bytes), seeds "quillon.ini" from the plug-in folder
// when nothing is at the settings path, and loads it. A null record changes
// nothing. Never throws.
void ApplyHostDefaults(const void* record);

// Whether the comma-separated list under `listKey` of section "Extensions"
// holds `extension` (given with its dot), ASCII letters matched without case.
bool IsExtensionListed(const std::u16string& extension, const std::string& listKey);
// The host's detection rule, e.g. EXT="md"|EXT="markdown".
std::string BuildDetectString();
// Delivers the detection rule into a host buffer of `size` bytes: the whole
// rule and its zero byte when they fit, else the empty string; nothing at all
// for a null buffer or a size of zero or less. Never writes past `size` bytes.
void CopyDetectString(char* buffer, int size);

}  // namespace quillon
