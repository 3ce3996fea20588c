// Win32 side of the file-system layer: wide-character file calls.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "FileSystem.h"

namespace quillon {
namespace {

HMODULE savedModule = nullptr;
std::u16string pluginFolderOverride;

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool HasZeroUnit(const std::u16string& path) {
    return path.find(u'\0') != std::u16string::npos;
}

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

// Reads up to `size` bytes at `out`; false on a read error. Stops early only
// at the end of the file.
bool ReadFully(HANDLE file, char* out, std::size_t size, std::size_t& done) {
    done = 0;
    while (done < size) {
        std::size_t left = size - done;
        DWORD request = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(file, out + done, request, &got, nullptr)) return false;
        if (got == 0) break;
        done += got;
    }
    return true;
}

// Pieces of a whole-file read: small enough for the processor's cache to
// hold one between its read and the caller's look at it, large enough that
// the calls cost nothing.
constexpr std::size_t kReadPiece = 512 * 1024;

}  // namespace

void ReserveLargeBuffer(std::string& buffer, std::size_t size) {
    buffer.reserve(size);
}
void ReserveLargeBuffer(std::u16string& buffer, std::size_t size) {
    buffer.reserve(size);
}

bool ReadWholeFile(const std::u16string& path, std::string& content) {
    return ReadWholeFile(path, content, nullptr);
}

bool ReadWholeFile(const std::u16string& path, std::string& content,
                   const std::function<void(const std::string&)>& pieceRead) {
    content.clear();
    if (HasZeroUnit(path)) return false;
    FileHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return false;
    if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) return false;

    // The size the file has now, piece by piece into the reserved room, so
    // that the caller looks at each piece while the cache still holds it.
    const std::size_t expected = static_cast<std::size_t>(size.QuadPart);
    ReserveLargeBuffer(content, expected);
    std::size_t done = 0;
    while (done < expected) {
        const std::size_t piece = std::min(kReadPiece, expected - done);
        content.resize(done + piece);
        std::size_t got = 0;
        if (!ReadFully(file.Get(), &content[done], piece, got)) {
            content.clear();
            return false;
        }
        done += got;
        content.resize(done);
        if (got > 0 && pieceRead) pieceRead(content);
        if (got < piece) return true;  // the file has shrunk meanwhile
    }
    // Then whatever it has grown by meanwhile.
    char chunk[65536];
    for (;;) {
        std::size_t more = 0;
        if (!ReadFully(file.Get(), chunk, sizeof chunk, more)) {
            content.clear();
            return false;
        }
        content.append(chunk, more);
        if (more > 0 && pieceRead) pieceRead(content);
        if (more < sizeof chunk) break;
    }
    return true;
}

PathState TestPath(const std::u16string& path) {
    if (HasZeroUnit(path)) return PathState::Missing;  // not a valid name
    if (GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES) return PathState::Exists;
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
    return CopyFileW(Wide(from), Wide(to), TRUE) != 0;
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
    std::size_t cut = path.rfind(u'\\');
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

void SetPluginFolder(const std::u16string& folder) {
    pluginFolderOverride = folder;
}

std::u16string DecodeFileSystemText(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::u16string();
    }
    UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    int size = static_cast<int>(bytes.size());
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
        if (units <= 0) continue;
        const std::size_t start = text.size();
        text.resize(start + static_cast<std::size_t>(units));
        MultiByteToWideChar(CP_ACP, 0, bytes + at, size, reinterpret_cast<wchar_t*>(&text[start]), units);
    }
    return text;
}

}  // namespace quillon
