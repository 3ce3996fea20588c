// md4c-render [FILE]: renders the Markdown in FILE (or standard input) with
// md4c's HTML renderer in its GitHub dialect and writes the HTML to standard
// output; the peer that the engine benchmark measures against.
#include <md4c-html.h>

#include <cstdio>
#include <string>

namespace {

void WriteOutput(const MD_CHAR* text, MD_SIZE size, void*) {
    std::fwrite(text, 1, size, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::FILE* file = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
    if (!file) {
        std::perror(argv[1]);
        return 5;
    }
    std::string source;
    char chunk[65536];
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;) source.append(chunk, count);
    if (md_html(source.data(), static_cast<MD_SIZE>(source.size()), WriteOutput, nullptr, MD_DIALECT_GITHUB, 0) != 0)
        return 1;
    return std::fflush(stdout) == 0 ? 0 : 5;
}
