// Text-loading benchmark program.
//   text-loading read <file>                 ReadTextFileAsUtf8 once; prints the UTF-8 length
//   text-loading settings <small> <large> N  best of N SettingsFile::Load of each file;
//                                            prints both times and their ratio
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

double BestLoadSeconds(const std::u16string& path, int runs, std::size_t& sections) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        quillon::SettingsFile file;
        auto start = std::chrono::steady_clock::now();
        bool loaded = file.Load(path);
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!loaded) return -1;
        sections = file.Sections().size();
        if (elapsed.count() < best) best = elapsed.count();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        std::string text = quillon::ReadTextFileAsUtf8(WidePath(argv[2]));
        std::printf("%zu\n", text.size());
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "settings") == 0) {
        int runs = std::atoi(argv[4]);
        std::size_t smallSections = 0;
        std::size_t largeSections = 0;
        double small = BestLoadSeconds(WidePath(argv[2]), runs, smallSections);
        double large = BestLoadSeconds(WidePath(argv[3]), runs, largeSections);
        if (small <= 0 || large <= 0) {
            std::fprintf(stderr, "cannot load the settings files\n");
            return 1;
        }
        std::printf("%.6f %.6f %.3f %zu %zu\n", small, large, large / small, smallSections, largeSections);
        return 0;
    }
    std::fprintf(stderr, "usage: text-loading read FILE | text-loading settings SMALL LARGE RUNS\n");
    return 2;
}
