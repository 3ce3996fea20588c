// The thin file-system layer: the few calls the portable code needs, with a
// Win32 side (wide-character calls) and a POSIX side for the native build.
// Paths are UTF-16; on POSIX they are converted to UTF-8 and "\" becomes "/".
#pragma once

#include <string>

namespace quillon {

// Reads the whole file as raw bytes, opened without denying other readers or
// writers. False when it cannot be opened or read (a folder, missing, ...).
bool ReadWholeFile(const std::u16string& path, std::string& content);

enum class PathState { Exists, Missing, Unknown };
// Missing exactly when the system reports file not found, path not found,
// network path not found or an invalid name; Unknown for any other failure.
PathState TestPath(const std::u16string& path);

// Copies `from` to `to`, failing when `to` exists. True on success.
bool CopyFileNoOverwrite(const std::u16string& from, const std::u16string& to);

// The folder of the plug-in's own module, ending with a separator. On POSIX
// this is the folder set by SetPluginFolder (tools and tests), or "".
std::u16string PluginFolder();
void SetPluginFolder(const std::u16string& folder);

// Decodes 8-bit text in the code page of the file functions (ANSI, or OEM
// when the process switched to it); on POSIX the bytes are taken as UTF-8.
std::u16string DecodeFileSystemText(const std::string& bytes);

}  // namespace quillon
