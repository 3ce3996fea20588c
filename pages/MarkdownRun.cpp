#include "MarkdownRun.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "MarkdownOptions.h"
#include "RunMessages.h"
#include "hoedown.h"

namespace quillon {
namespace {

// The slots of the runs, reached through MarkdownRunSlots and by the runs
// themselves, whose callers hold one.
// An output slot's size belongs to the text it was kept for; a text put into
// the slot some other way is measured up to its zero byte.
struct RunSlotValues {
    const char* markdownSource = nullptr;
    char* renderedHtml = nullptr;
    const char* renderedHtmlSized = nullptr;
    std::size_t renderedHtmlSize = 0;
    const char* smartySource = nullptr;
    char* smartyHtml = nullptr;
    const char* smartyHtmlSized = nullptr;
    std::size_t smartyHtmlSize = 0;
};

RunSlotValues runSlots;

// Releases the run text in `slot`, if any, and leaves it null, its kept size
// belonging to no text.
void ReleaseSlot(char*& slot, const char*& sized) {
    ReleaseRunText(slot);
    slot = nullptr;
    sized = nullptr;
}

// One run with `source` in its input slot: what the output slot held is
// released and the message log emptied first, the input slot emptied after.
int RunOnSlots(int (*run)(int, const char* const*), const char*& input, char*& output, const char*& outputSized,
               std::string& messages, const char* source, int argc, const char* const* argv) {
    ReleaseSlot(output, outputSized);
    messages.clear();
    input = source;
    const int status = run(argc, argv);
    input = nullptr;
    return status;
}

char* TakeSlot(char*& slot, const char*& sized) {
    char* text = slot;
    slot = nullptr;
    sized = nullptr;
    return text;
}

// The size of the text in an output slot: the one kept by the run that put it
// there, or its length up to the zero byte; 0 for an empty slot.
std::size_t SlotTextSize(const char* text, const char* sized, std::size_t size) {
    if (!text) return 0;
    return text == sized ? size : std::strlen(text);
}

}  // namespace

std::mutex& MarkdownRunLock() {
    static std::mutex lock;
    return lock;
}

MarkdownRunSlots::MarkdownRunSlots() : lock_(MarkdownRunLock()) {}

MarkdownRunSlots::MarkdownRunSlots(std::adopt_lock_t) : lock_(MarkdownRunLock(), std::adopt_lock) {}

MarkdownRunSlots::~MarkdownRunSlots() {
    ReleaseSlot(runSlots.renderedHtml, runSlots.renderedHtmlSized);
    ReleaseSlot(runSlots.smartyHtml, runSlots.smartyHtmlSized);
    runSlots.markdownSource = nullptr;
    runSlots.smartySource = nullptr;
}

const char*& MarkdownRunSlots::MarkdownSource() {
    return runSlots.markdownSource;
}
char*& MarkdownRunSlots::RenderedHtml() {
    return runSlots.renderedHtml;
}
std::size_t MarkdownRunSlots::RenderedHtmlSize() const {
    return SlotTextSize(runSlots.renderedHtml, runSlots.renderedHtmlSized, runSlots.renderedHtmlSize);
}
std::string_view MarkdownRunSlots::RenderedHtmlText() const {
    return {runSlots.renderedHtml, RenderedHtmlSize()};
}
const char*& MarkdownRunSlots::SmartySource() {
    return runSlots.smartySource;
}
char*& MarkdownRunSlots::SmartyHtml() {
    return runSlots.smartyHtml;
}
std::size_t MarkdownRunSlots::SmartyHtmlSize() const {
    return SlotTextSize(runSlots.smartyHtml, runSlots.smartyHtmlSized, runSlots.smartyHtmlSize);
}
std::string_view MarkdownRunSlots::SmartyHtmlText() const {
    return {runSlots.smartyHtml, SmartyHtmlSize()};
}
std::string& MarkdownRunSlots::RunMessages() {
    return RunMessageLog::Text();
}

int MarkdownRunSlots::Render(const char* source, int argc, const char* const* argv) {
    return RunOnSlots(RunRenderer, runSlots.markdownSource, runSlots.renderedHtml, runSlots.renderedHtmlSized,
                      RunMessages(), source, argc, argv);
}

int MarkdownRunSlots::Smarten(const char* source, int argc, const char* const* argv) {
    return RunOnSlots(RunSmartypants, runSlots.smartySource, runSlots.smartyHtml, runSlots.smartyHtmlSized,
                      RunMessages(), source, argc, argv);
}

char* MarkdownRunSlots::TakeRenderedHtml() {
    return TakeSlot(runSlots.renderedHtml, runSlots.renderedHtmlSized);
}
char* MarkdownRunSlots::TakeSmartyHtml() {
    return TakeSlot(runSlots.smartyHtml, runSlots.smartyHtmlSized);
}

char* AllocateRunText(const char* data, std::size_t size) {
    char* text = size < SIZE_MAX ? static_cast<char*>(std::calloc(size + 1, 1)) : nullptr;
    if (!text) {
        WriteAllocationFailure();
        std::abort();
    }
    if (size) std::memcpy(text, data, size);
    return text;
}

void ReleaseRunText(char* text) {
    std::free(text);
}

namespace {

// Opens and closes the input file a run's options name. The run never reads
// it: its input is always the source slot. False (after the message) when
// the file cannot be opened.
class InputFileCheck {
public:
    std::FILE* file = nullptr;
    ~InputFileCheck() { Close(); }
    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
};

bool OpenInputFile(const char* name, InputFileCheck& check) {
    if (!name) return true;
    check.file = std::fopen(name, "r");
    if (check.file) return true;
    const char* reason = std::strerror(errno);
    std::string text = "Unable to open input file \"";
    text += name;
    text += "\": ";
    text += reason ? reason : "";
    text += "\n";
    WriteRunMessage(RunStream::Error, text);
    return false;
}

// Milliseconds of processor time since the process started; -1 when the
// clock cannot be read.
double ReadClockMilliseconds() {
    std::clock_t now = std::clock();
    if (now == static_cast<std::clock_t>(-1)) return -1;
    return static_cast<double>(now) * 1000.0 / CLOCKS_PER_SEC;
}

// A source slot's text: its bytes up to, not including, the first zero byte.
// The engine reads them where they are; they are not copied.
struct SourceBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

SourceBytes ReadSourceSlot(const char* source) {
    if (!source) return {};
    return {reinterpret_cast<const std::uint8_t*>(source), std::strlen(source)};
}

// The output slot's text: the buffer's own allocation (the engine allocates
// buffer data with the C allocator) cut to exactly one byte past the content
// and terminated there. Handing it over instead of copying it saves writing
// the whole output once more into fresh memory. The content's size goes to
// `size`: the engine writes no zero byte into output made from input without
// one, so the text ends there and at its first zero byte alike.
char* TakeBufferText(hoedown_buffer* buffer, std::size_t& size) {
    size = buffer->size;
    char* text = static_cast<char*>(hoedown_realloc(buffer->data, size + 1));
    text[size] = 0;
    buffer->data = nullptr;
    hoedown_buffer_free(buffer);
    return text;
}

bool ReportOutputError() {
    if (!std::ferror(stdout)) return false;
    WriteRunMessage(RunStream::Error, "I/O errors found while writing output.\n");
    return true;
}

}  // namespace

int RunRenderer(int argc, const char* const* argv) {
    RendererOptions options;
    options.common.programName = argc > 0 && argv[0] ? argv[0] : "";
    int parsed = ParseOptions(argc, argv, RendererShortOption, RendererLongOption, PlainArgument, &options);
    if (options.common.done) return 0;
    if (!parsed) return 1;

    InputFileCheck input;
    if (!OpenInputFile(options.common.inputFileName, input)) return 5;
    const SourceBytes source = ReadSourceSlot(runSlots.markdownSource);
    input.Close();

    hoedown_renderer* renderer =
        options.kind == RendererKind::HtmlToc
            ? hoedown_html_toc_renderer_new(options.tocLevel)
            : hoedown_html_renderer_new(static_cast<hoedown_html_flags>(options.htmlFlags), options.tocLevel);
    hoedown_buffer* output = hoedown_buffer_new(options.common.outputUnit);
    hoedown_document* document =
        hoedown_document_new(renderer, static_cast<hoedown_extensions>(options.extensions), options.maxNesting);

    double start = ReadClockMilliseconds();
    hoedown_document_render(document, output, source.data, source.size);
    double end = ReadClockMilliseconds();

    hoedown_document_free(document);
    hoedown_html_renderer_free(renderer);
    runSlots.renderedHtml = TakeBufferText(output, runSlots.renderedHtmlSize);
    runSlots.renderedHtmlSized = runSlots.renderedHtml;

    if (ReportOutputError()) return 5;
    if (options.common.showTime) {
        if (start < 0 || end < 0) {
            WriteRunMessage(RunStream::Error, "Failed to get the time.\n");
            return 1;
        }
        double seconds = (end - start) / 1000.0;
        char line[96];
        if (seconds < 1.0)
            std::snprintf(line, sizeof line, "Time spent on rendering: %7.2f ms.\n", seconds * 1000);
        else
            std::snprintf(line, sizeof line, "Time spent on rendering: %6.3f s.\n", seconds);
        WriteRunMessage(RunStream::Error, line);
    }
    return 0;
}

int RunSmartypants(int argc, const char* const* argv) {
    SmartyOptions options;
    options.programName = argc > 0 && argv[0] ? argv[0] : "";
    int parsed = ParseOptions(argc, argv, SmartyShortOption, SmartyLongOption, PlainArgument, &options);
    if (options.done) return 0;
    if (!parsed) return 1;

    InputFileCheck input;
    if (!OpenInputFile(options.inputFileName, input)) return 5;
    const SourceBytes source = ReadSourceSlot(runSlots.smartySource);
    input.Close();

    hoedown_buffer* output = hoedown_buffer_new(options.outputUnit);
    if (source.size) hoedown_html_smartypants(output, source.data, source.size);
    runSlots.smartyHtml = TakeBufferText(output, runSlots.smartyHtmlSize);
    runSlots.smartyHtmlSized = runSlots.smartyHtml;

    return ReportOutputError() ? 5 : 0;
}

}  // namespace quillon
