// The thin file-system layer: the few calls the portable code needs, with a
// Win32 side (wide-character calls) and a POSIX side for the native build.
// Paths are UTF-16; on POSIX they are converted to UTF-8 and "\" becomes "/".
// A path holding a zero unit names no file on either side.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillon {

// Reads the whole file as raw bytes into `content`, opened without denying
// other readers or writers. False when it cannot be opened or read (a folder,
// missing, ...); `content` is then empty.
bool ReadWholeFile(const std::u16string& path, std::string& content);

// Reserves room for `size` characters (bytes or UTF-16 units) in `buffer`
// before a bulk write. On POSIX a large reservation asks the kernel for huge
// pages, whose first touch costs a fraction of that of 4 KB pages; elsewhere
// it only reserves.
void ReserveLargeBuffer(std::string& buffer, std::size_t size);
void ReserveLargeBuffer(std::u16string& buffer, std::size_t size);

enum class PathState { Exists, Missing, Unknown };
// Missing exactly when the system reports file not found, path not found,
// network path not found or an invalid name; Unknown for any other failure.
PathState TestPath(const std::u16string& path);

// Copies `from` to `to`, failing when `to` exists. True on success.
bool CopyFileNoOverwrite(const std::u16string& from, const std::u16string& to);

// Writes `bytes` as the whole content of the file at `path`, created or
// replaced. False when it cannot be written; no partial file is left then.
bool WriteWholeFile(const std::u16string& path, const std::string& bytes);

// Deletes the file at `path`; false when it cannot (missing, in use, ...).
bool RemoveFile(const std::u16string& path);

// Creates the folder at `path` (its parent must exist); true when it exists
// afterwards, also when it existed before.
bool MakeFolder(const std::u16string& path);

// Removes the folder at `path` when it is empty; false otherwise.
bool RemoveEmptyFolder(const std::u16string& path);

// The names of what the folder at `path` holds (files and folders, without
// "." and ".."), in no particular order; empty when it cannot be read.
std::vector<std::u16string> ListFolder(const std::u16string& path);

// The user's folder for temporary files, without a separator at its end.
std::u16string TemporaryFolder();

// The module handle of the plug-in, saved by the module entry (Win32). On
// POSIX it is only stored.
void SetPluginModule(void* module);
void* PluginModule();

// The folder of the plug-in's own module, ending with a separator. On Win32
// it is the module's file name (read into 260 units) cut after its last
// backslash, unless SetPluginFolder gave a folder. On POSIX it is the folder
// set by SetPluginFolder (tools and tests), or "".
std::u16string PluginFolder();
void SetPluginFolder(const std::u16string& folder);

// Decodes 8-bit text in the code page of the file functions (ANSI, or OEM
// when the process switched to it); on POSIX the bytes are taken as UTF-8.
std::u16string DecodeFileSystemText(const std::string& bytes);

// Decodes text in an 8-bit code page: the system's ANSI code page on Win32,
// Windows-1252 on POSIX (tools and tests). Every byte becomes a character;
// nothing becomes U+FFFD.
std::u16string DecodeAnsiText(const char* bytes, std::size_t count);

}  // namespace quillon
