// Text-loading benchmark program.
//   text-loading read <file>                 ReadTextFileAsUtf8 once; prints the UTF-8 length
//   text-loading floor <file>                the least that holding a file whole costs: one
//                                            read of it into fresh memory (huge pages asked
//                                            for, nothing zero-filled or scanned); prints the
//                                            length read
//   text-loading settings <file>             SettingsFile::Load once; prints its seconds and
//                                            the number of sections
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Settings.h"
#include "TextLoading.h"

namespace {

std::u16string WidePath(const char* path) {
    std::string narrow(path);
    return std::u16string(narrow.begin(), narrow.end());
}

// One load, as the plug-in does it: in a process whose heap is still fresh.
double LoadSeconds(const std::u16string& path, std::size_t& sections) {
    quillon::SettingsFile file;
    auto start = std::chrono::steady_clock::now();
    bool loaded = file.Load(path);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    sections = file.Sections().size();
    return loaded ? elapsed.count() : -1;
}

long long ReadIntoFreshMemory(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return -1;
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* memory = ::mmap(nullptr, size + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return -1;
    ::madvise(memory, size + 1, MADV_HUGEPAGE);
    char* const buffer = static_cast<char*>(memory);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return static_cast<long long>(done);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        std::string text = quillon::ReadTextFileAsUtf8(WidePath(argv[2]));
        std::printf("%zu\n", text.size());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "floor") == 0) {
        const long long got = ReadIntoFreshMemory(argv[2]);
        if (got < 0) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        std::printf("%lld\n", got);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "settings") == 0) {
        std::size_t sections = 0;
        double seconds = LoadSeconds(WidePath(argv[2]), sections);
        if (seconds < 0) {
            std::fprintf(stderr, "cannot load %s\n", argv[2]);
            return 1;
        }
        std::printf("%.6f %zu\n", seconds, sections);
        return 0;
    }
    std::fprintf(stderr, "usage: text-loading read FILE | text-loading floor FILE | text-loading settings FILE\n");
    return 2;
}
