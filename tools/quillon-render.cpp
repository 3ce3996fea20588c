// quillon-render [--smartypants] [renderer option words...] [FILE]
//
// Renders the Markdown in FILE (or standard input) exactly as the plug-in
// does with the same "HoedownArgs" words: the whole input goes into the
// renderer run, SmartyPants follows when "--smartypants" comes first, and the
// result goes to standard output. The exit status is the run's status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MarkdownOptions.h"
#include "MarkdownRun.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool ReadWholeStream(std::FILE* stream, std::string& content) {
    char chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) content.append(chunk, count);
    return !std::ferror(stream);
}

// Reads FILE (none: standard input) whole; on failure writes the reason and
// returns false.
bool ReadInput(const char* fileName, std::string& content) {
    std::FILE* file = fileName ? std::fopen(fileName, "rb") : stdin;
    if (!file) {
        std::fprintf(stderr, "Unable to open input file \"%s\": %s\n", fileName, std::strerror(errno));
        return false;
    }
    // A file's size is known ahead: reserve it, so that the text is held once.
    if (fileName && std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0) content.reserve(static_cast<std::size_t>(size) + 1);
        std::rewind(file);
    }
    errno = 0;
    bool read = ReadWholeStream(file, content);
    int error = errno ? errno : EIO;
    if (fileName) std::fclose(file);
    if (!read)
        std::fprintf(stderr, "Unable to read input file \"%s\": %s\n", fileName ? fileName : "-", std::strerror(error));
    return read;
}

int Run(int argc, char** argv) {
    using namespace quillon;
    bool smartypants = argc > 1 && std::strcmp(argv[1], "--smartypants") == 0;
    std::vector<const char*> words{"hoedown"};
    for (int i = smartypants ? 2 : 1; i < argc; ++i) words.push_back(argv[i]);
    int count = static_cast<int>(words.size());

    // The option walk writes its texts to the runs' message log, so the slots
    // are held from here on.
    MarkdownRunSlots slots;

    // The same walk the run makes, only to learn which file to read. A walk
    // that stops has already written its help, version or error text, and the
    // run would end the same way.
    RendererOptions options;
    options.common.programName = words[0];
    int parsed = ParseOptions(count, words.data(), RendererShortOption, RendererLongOption, PlainArgument, &options);
    if (options.common.done) return 0;
    if (!parsed) return 1;

    std::string source;
    if (!ReadInput(options.common.inputFileName, source)) return 5;

    int status = slots.Render(source.c_str(), count, words.data());
    const char* result = slots.RenderedHtml();
    if (result && smartypants) {
        const char* smartyWords[] = {"smartypants"};
        slots.Smarten(result, 1, smartyWords);
        if (slots.SmartyHtml()) {
            ReleaseRunText(slots.TakeRenderedHtml());
            result = slots.SmartyHtml();
        }
    }
    if (result) std::fwrite(result, 1, std::strlen(result), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (status == 0) WriteRunMessage(RunStream::Error, "I/O errors found while writing output.\n");
        return 5;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        return Run(argc, argv);
    } catch (...) {
        quillon::WriteAllocationFailure();
        return 4;
    }
}
