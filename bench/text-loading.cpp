// Text-loading benchmark program.
//   text-loading read <file>                 ReadTextFileAsUtf8 once; prints the UTF-8 length
//   text-loading settings <file>             SettingsFile::Load once; prints its seconds and
//                                            the number of sections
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        std::string text = quillon::ReadTextFileAsUtf8(WidePath(argv[2]));
        std::printf("%zu\n", text.size());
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
    std::fprintf(stderr, "usage: text-loading read FILE | text-loading settings FILE\n");
    return 2;
}
