// Win32 side of the file-system layer: wide-character file calls.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "FileSystem.h"
#include "WholeFileRead.h"

namespace quillon {
namespace {

// Implements the file-system layer with Win32 wide-character calls, handing each UTF-16 path to
// the system through Wide after rejecting any path that holds a zero unit. FileHandle closes each
// opened handle when its scope ends. Whole-file reads go through ReadOpenedFile, which
// Win32ReadSome feeds one bounded ReadFile at a time. The module handle saved by SetPluginModule
// and the folder given to SetPluginFolder are shared state that PluginFolder reads, so without a
// set folder the module must be saved before PluginFolder is asked.
HMODULE savedModule = nullptr;
// Empty means no folder was set; PluginFolder then derives one from the module's file name.
std::u16string pluginFolderOverride;

// Views the units as wchar_t, which is 16 bits on Windows; c_str supplies the terminating zero
// that the wide calls read up to.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// A zero unit would end the name early in the C-string calls, so such a path would name a
// different, shorter file.
bool HasZeroUnit(const std::u16string& path) {
    return path.find(u'\0') != std::u16string::npos;
}

// Owns a handle from CreateFileW; INVALID_HANDLE_VALUE marks none, so a failed open is never
// closed.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// One read from the file: the count read (0 at its end), or -1 on error.
struct Win32ReadSome {
    HANDLE file;
    long long operator()(char* out, std::size_t size) const {
        // ReadFile counts in a DWORD, so one call asks for at most 2^30 bytes; ReadOpenedFile
        // calls again for the rest.
        const DWORD request = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(file, out, request, &got, nullptr)) return -1;
        return got;
    }
};

}  // namespace

void ReserveLargeBuffer(std::string& buffer, std::size_t size) {
    buffer.reserve(size);
}
void ReserveLargeBuffer(std::u16string& buffer, std::size_t size) {
    buffer.reserve(size);
}

bool ReadWholeFile(const std::u16string& path, std::string& content) {
    content.clear();
    if (HasZeroUnit(path)) return false;
    FileHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // A size that cannot be read or is negative fails the read, and so does one above half the
    // size_t range.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return false;
    if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) return false;

    // The size read now is only the expected count; ReadOpenedFile gathers the bytes through
    // repeated Win32ReadSome calls.
    return ReadOpenedFile(Win32ReadSome{file.Get()}, static_cast<std::size_t>(size.QuadPart), content);
}

PathState TestPath(const std::u16string& path) {
    if (HasZeroUnit(path)) return PathState::Missing;  // not a valid name
    if (GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES) return PathState::Exists;
    // GetLastError must be read right after the failed GetFileAttributesW, before any other call
    // can replace it.
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:  // 2
        case ERROR_PATH_NOT_FOUND:  // 3
        case ERROR_BAD_NETPATH:     // 53
        case ERROR_INVALID_NAME:    // 123
            return PathState::Missing;
        default:
            return PathState::Unknown;
    }
}

bool CopyFileNoOverwrite(const std::u16string& from, const std::u16string& to) {
    if (HasZeroUnit(from) || HasZeroUnit(to)) return false;
    // TRUE as the last argument makes CopyFileW fail when `to` already exists.
    return CopyFileW(Wide(from), Wide(to), TRUE) != 0;
}

bool WriteWholeFile(const std::u16string& path, const std::string& bytes) {
    if (HasZeroUnit(path)) return false;
    bool written = false;
    {
        // Share mode 0 keeps others out while writing; the inner scope closes the handle before
        // the DeleteFileW below, which could not remove a file still held open.
        FileHandle file(
            CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE) return false;
        std::size_t done = 0;
        // Starts true so that empty `bytes` yields an empty file and success.
        written = true;
        while (done < bytes.size()) {
            const std::size_t left = bytes.size() - done;
            // Writes in pieces of at most 2^30 bytes, since WriteFile counts in a DWORD; a write
            // that puts zero bytes counts as failure, so the loop cannot spin forever.
            const DWORD request = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
            DWORD put = 0;
            if (!WriteFile(file.Get(), bytes.data() + done, request, &put, nullptr) || put == 0) {
                written = false;
                break;
            }
            done += put;
        }
    }
    if (!written) DeleteFileW(Wide(path));
    return written;
}

bool RemoveFile(const std::u16string& path) {
    return !HasZeroUnit(path) && DeleteFileW(Wide(path)) != 0;
}

bool MakeFolder(const std::u16string& path) {
    if (HasZeroUnit(path) || path.empty()) return false;
    // CreateDirectoryW fails on an existing folder, so the attributes decide: success only when
    // what is there is a folder, not a file.
    if (CreateDirectoryW(Wide(path), nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RemoveEmptyFolder(const std::u16string& path) {
    return !HasZeroUnit(path) && !path.empty() && RemoveDirectoryW(Wide(path)) != 0;
}

std::vector<std::u16string> ListFolder(const std::u16string& path) {
    std::vector<std::u16string> names;
    if (HasZeroUnit(path) || path.empty()) return names;
    WIN32_FIND_DATAW entry;
    // The "\*" pattern lists everything in the folder; FindFirstFileW already fills the first
    // entry, hence the do-while that handles it before FindNextFileW.
    const HANDLE search = FindFirstFileW(Wide(path + u"\\*"), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(entry.cFileName));
        if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::u16string TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A result of zero is a failure, and one above MAX_PATH is the buffer size needed rather than
    // a path; both give an empty string.
    if (length == 0 || length > MAX_PATH) return std::u16string();
    std::u16string path(reinterpret_cast<const char16_t*>(folder), length);
    while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
    return path;
}

void SetPluginModule(void* module) {
    savedModule = static_cast<HMODULE>(module);
}
void* PluginModule() {
    return savedModule;
}

std::u16string PluginFolder() {
    if (!pluginFolderOverride.empty()) return pluginFolderOverride;
    wchar_t name[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(savedModule, name, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return std::u16string();
    std::u16string path(reinterpret_cast<const char16_t*>(name), length);
    // For "C:\Plugins\q.dll" the cut lands after "Plugins\" and gives "C:\Plugins\"; a name
    // without a backslash gives "".
    std::size_t cut = path.rfind(u'\\');
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

void SetPluginFolder(const std::u16string& folder) {
    pluginFolderOverride = folder;
}

std::u16string DecodeFileSystemText(const std::string& bytes) {
    // MultiByteToWideChar counts in int, so empty or longer input yields empty text.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::u16string();
    }
    UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    int size = static_cast<int>(bytes.size());
    // The first call, with no buffer, only counts the units; the second fills exactly that many,
    // and any other count gives empty text.
    int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0) return std::u16string();
    std::u16string text(static_cast<std::size_t>(units), u'\0');
    if (MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(&text[0]), units) != units) {
        return std::u16string();
    }
    return text;
}

std::u16string DecodeAnsiText(const char* bytes, std::size_t count) {
    std::u16string text;
    // Converted in pieces that an int can count; a single-byte code page
    // never joins bytes across a piece boundary, and a double-byte one only
    // rarely, at the cost of one character.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    for (std::size_t at = 0; at < count; at += kPiece) {
        const int size = static_cast<int>(std::min(kPiece, count - at));
        const int units = MultiByteToWideChar(CP_ACP, 0, bytes + at, size, nullptr, 0);
        // A piece that fails to convert is skipped, and the next piece is still decoded.
        if (units <= 0) continue;
        const std::size_t start = text.size();
        text.resize(start + static_cast<std::size_t>(units));
        MultiByteToWideChar(CP_ACP, 0, bytes + at, size, reinterpret_cast<wchar_t*>(&text[start]), units);
    }
    return text;
}

}  // namespace quillon
