// POSIX side of the file-system layer, for the native build, its tests and
// tools.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileSystem.h"
#include "UnicodeText.h"
#include "WholeFileRead.h"

namespace quillon {
namespace {

void* savedModule = nullptr;
std::u16string pluginFolder;

// UTF-8 with "/" for every "\"; false for a path holding a zero unit.
bool ToNativePath(const std::u16string& path, std::string& native) {
    if (path.find(u'\0') != std::u16string::npos) return false;
    native = ConvertUtf16ToUtf8(path.data(), path.size());
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// One read from the file: the count read (0 at its end), or -1 on error.
struct PosixReadSome {
    int fd;
    long long operator()(char* out, std::size_t size) const {
        for (;;) {
            const ssize_t got = ::read(fd, out, size);
            if (got >= 0 || errno != EINTR) return got;
        }
    }
};

bool WriteFully(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Asks for huge pages for the `bytes` bytes at `data`, when they are many.
// The advice covers the pages that hold the first and the last byte too: a
// large block is mapped on its own, so they belong to it, and a huge page
// is only used where the advice covers all of it. The advice is a hint, so
// its failure changes nothing.
void AdviseHugePages(const void* data, std::size_t bytes) {
    constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    if (bytes < 2 * kHugePage) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = begin & ~(page - 1);
    const std::uintptr_t end = (begin + bytes + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void ReserveLargeBuffer(std::string& buffer, std::size_t size) {
    buffer.reserve(size);
    AdviseHugePages(buffer.data(), size);
}

void ReserveLargeBuffer(std::u16string& buffer, std::size_t size) {
    buffer.reserve(size);
    AdviseHugePages(buffer.data(), size * sizeof(char16_t));
}

bool ReadWholeFile(const std::u16string& path, std::string& content) {
    content.clear();
    std::string native;
    if (!ToNativePath(path, native)) return false;
    FileDescriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return false;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint: its failure changes nothing

    const std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return ReadOpenedFile(PosixReadSome{file.Get()}, expected, content);
}

PathState TestPath(const std::u16string& path) {
    std::string native;
    if (!ToNativePath(path, native)) return PathState::Missing;  // not a valid name
    struct stat info {};
    if (::stat(native.c_str(), &info) == 0) return PathState::Exists;
    switch (errno) {
        case ENOENT:        // file not found (also the empty path)
        case ENOTDIR:       // path not found
        case ENAMETOOLONG:  // not a valid name
            return PathState::Missing;
        default:
            return PathState::Unknown;
    }
}

bool CopyFileNoOverwrite(const std::u16string& from, const std::u16string& to) {
    std::string source;
    std::string target;
    if (!ToNativePath(from, source) || !ToNativePath(to, target)) return false;
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return false;
    struct stat info {};
    if (::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // O_EXCL: the copy fails when anything (even a dangling link) is there.
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.Get() < 0) return false;
    PosixReadSome readSome{in.Get()};
    char chunk[65536];
    bool ok = true;
    for (;;) {
        long long got = ReadFully(readSome, chunk, sizeof chunk);
        if (got < 0 || !WriteFully(out.Get(), chunk, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
        if (static_cast<std::size_t>(got) < sizeof chunk) break;
    }
    ok = out.Close() && ok;
    // A failed copy leaves no partial file behind.
    if (!ok) ::unlink(target.c_str());
    return ok;
}

bool WriteWholeFile(const std::u16string& path, const std::string& bytes) {
    std::string target;
    if (!ToNativePath(path, target)) return false;
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.Get() < 0) return false;
    bool ok = WriteFully(out.Get(), bytes.data(), bytes.size());
    ok = out.Close() && ok;
    if (!ok) ::unlink(target.c_str());
    return ok;
}

bool RemoveFile(const std::u16string& path) {
    std::string target;
    return ToNativePath(path, target) && ::unlink(target.c_str()) == 0;
}

bool MakeFolder(const std::u16string& path) {
    std::string target;
    if (path.empty() || !ToNativePath(path, target)) return false;
    if (::mkdir(target.c_str(), 0755) == 0) return true;
    struct stat info {};
    return ::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveEmptyFolder(const std::u16string& path) {
    std::string target;
    return !path.empty() && ToNativePath(path, target) && ::rmdir(target.c_str()) == 0;
}

std::vector<std::u16string> ListFolder(const std::u16string& path) {
    std::vector<std::u16string> names;
    std::string folder;
    if (path.empty() || !ToNativePath(path, folder)) return names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(ConvertUtf8ToUtf16(name.data(), name.size()));
    }
    ::closedir(listing);
    return names;
}

std::u16string TemporaryFolder() {
    const char* folder = ::getenv("TMPDIR");
    std::string path = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return ConvertUtf8ToUtf16(path.data(), path.size());
}

void SetPluginModule(void* module) {
    savedModule = module;
}
void* PluginModule() {
    return savedModule;
}

std::u16string PluginFolder() {
    return pluginFolder;
}
void SetPluginFolder(const std::u16string& folder) {
    pluginFolder = folder;
}

std::u16string DecodeFileSystemText(const std::string& bytes) {
    return ConvertUtf8ToUtf16(bytes.data(), bytes.size());
}

std::u16string DecodeAnsiText(const char* bytes, std::size_t count) {
    return ConvertWindows1252ToUtf16(bytes, count);
}

}  // namespace quillon
