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
#include <string_view>
#include <vector>

#include "MarkdownOptions.h"
#include "MarkdownRun.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The input as the run takes it: zero-terminated bytes that stay in place
// until the run has finished.
class InputText {
public:
    InputText() = default;
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText() {
#ifndef _WIN32
        if (mapped_) ::munmap(mapped_, mappedSize_);
#endif
    }
    const char* Text() const {
        return mapped_ ? static_cast<const char*>(mapped_) : content_.c_str();
    }

    // Reads FILE (none: standard input) whole; on failure writes the reason
    // and returns false.
    bool Read(const char* fileName) {
        std::FILE* file = fileName ? std::fopen(fileName, "rb") : stdin;
        if (!file) {
            std::fprintf(stderr, "Unable to open input file \"%s\": %s\n", fileName, std::strerror(errno));
            return false;
        }
        errno = 0;
        bool read = (fileName && Map(file)) || ReadStream(file, fileName != nullptr);
        int error = errno ? errno : EIO;
        if (fileName) std::fclose(file);
        if (!read)
            std::fprintf(stderr, "Unable to read input file \"%s\": %s\n", fileName ? fileName : "-",
                         std::strerror(error));
        return read;
    }

private:
    // A file is mapped rather than read when the zero bytes that fill its
    // last page can end the text, that is when its size is not a whole
    // number of pages.
    bool Map(std::FILE* file) {
#ifndef _WIN32
        struct stat status;
        long page = ::sysconf(_SC_PAGESIZE);
        if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 || page <= 0 ||
            status.st_size % page == 0)
            return false;
        std::size_t size = static_cast<std::size_t>(status.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, ::fileno(file), 0);
        if (mapped == MAP_FAILED) return false;
        mapped_ = mapped;
        mappedSize_ = size;
        return true;
#else
        (void)file;
        return false;
#endif
    }

    // Reads the stream to its end straight into the text: a file's size is
    // known ahead, standard input grows the text as it comes.
    bool ReadStream(std::FILE* stream, bool sized) {
        std::size_t capacity = 65536;
        if (sized && std::fseek(stream, 0, SEEK_END) == 0) {
            long size = std::ftell(stream);
            if (size > 0) capacity = static_cast<std::size_t>(size) + 1;
            std::rewind(stream);
        }
        std::size_t filled = 0;
        for (;;) {
            content_.resize(capacity);
            filled += std::fread(&content_[filled], 1, capacity - filled, stream);
            if (filled < capacity) break;
            capacity *= 2;
        }
        content_.resize(filled);
        return !std::ferror(stream);
    }

    std::string content_;
    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
};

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

    InputText source;
    if (!source.Read(options.common.inputFileName)) return 5;

    int status = slots.Render(source.Text(), count, words.data());
    std::string_view result = slots.RenderedHtmlText();
    if (slots.RenderedHtml() && smartypants) {
        const char* smartyWords[] = {"smartypants"};
        slots.Smarten(slots.RenderedHtml(), 1, smartyWords);
        if (slots.SmartyHtml()) {
            ReleaseRunText(slots.TakeRenderedHtml());
            result = slots.SmartyHtmlText();
        }
    }
    if (!result.empty()) std::fwrite(result.data(), 1, result.size(), stdout);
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
