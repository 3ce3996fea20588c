// libFuzzer target over the Markdown engine. The first bytes of an input
// choose the options, the rest is the Markdown:
//   0-1  extension bits (little endian)
//   2    HTML flags (low four bits); bit 4 selects the table-of-contents renderer
//   3    TOC level, as a signed byte
//   4    max nesting, less one (1..256)
// Every input is rendered twice: with the searches the parser remembers and
// with their plain forms, which scan afresh every time; the two outputs must
// be the same.  The rendered HTML then goes through SmartyPants, and so do
// the raw bytes. Output made from input without a zero byte must hold none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hoedown.h"
#include "internal.h"

namespace {

constexpr std::size_t HeaderSize = 5;
constexpr unsigned AllExtensions = HOEDOWN_EXT_BLOCK | HOEDOWN_EXT_SPAN | HOEDOWN_EXT_FLAGS | HOEDOWN_EXT_NEGATIVE;
constexpr unsigned AllHtmlFlags =
    HOEDOWN_HTML_SKIP_HTML | HOEDOWN_HTML_ESCAPE | HOEDOWN_HTML_HARD_WRAP | HOEDOWN_HTML_USE_XHTML;
constexpr unsigned TableOfContentsBit = 0x10;

bool HoldsZeroByte(const std::uint8_t* data, std::size_t size) {
    return size && std::memchr(data, 0, size) != nullptr;
}

// Output made from input without a zero byte holds none: the runs keep the
// size of their output as the end of a zero-terminated text.
void ExpectNoZeroByteMade(const char* what, const std::uint8_t* input, std::size_t inputSize,
                          const hoedown_buffer* output) {
    if (HoldsZeroByte(output->data, output->size) && !HoldsZeroByte(input, inputSize)) {
        std::fprintf(stderr, "%s wrote a zero byte that its input does not hold\n", what);
        std::abort();
    }
}

void Smarten(const std::uint8_t* data, std::size_t size) {
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_html_smartypants(output, data, size);
    ExpectNoZeroByteMade("SmartyPants", data, size, output);
    hoedown_buffer_free(output);
}

struct Options {
    unsigned extensions;
    unsigned htmlFlags;
    bool tableOfContents;
    int tocLevel;
    std::size_t maxNesting;
};

hoedown_buffer* Render(const Options& options, bool rememberScans, const std::uint8_t* markdown, std::size_t length) {
    hoedown_renderer* renderer =
        options.tableOfContents
            ? hoedown_html_toc_renderer_new(options.tocLevel)
            : hoedown_html_renderer_new(static_cast<hoedown_html_flags>(options.htmlFlags), options.tocLevel);
    hoedown_document* document =
        hoedown_document_new(renderer, static_cast<hoedown_extensions>(options.extensions), options.maxNesting);
    document->remember_scans = rememberScans;
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_document_render(document, output, markdown, length);
    hoedown_document_free(document);
    hoedown_html_renderer_free(renderer);
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderSize) return 0;
    Options options;
    options.extensions = (data[0] | data[1] << 8) & AllExtensions;
    options.htmlFlags = data[2] & AllHtmlFlags;
    options.tableOfContents = data[2] & TableOfContentsBit;
    options.tocLevel = static_cast<std::int8_t>(data[3]);
    options.maxNesting = static_cast<std::size_t>(data[4]) + 1;
    const std::uint8_t* markdown = data + HeaderSize;
    std::size_t length = size - HeaderSize;

    hoedown_buffer* remembered = Render(options, true, markdown, length);
    hoedown_buffer* plain = Render(options, false, markdown, length);
    if (remembered->size != plain->size ||
        (plain->size && std::memcmp(remembered->data, plain->data, plain->size) != 0)) {
        std::fprintf(stderr, "remembered searches and plain scans render differently (%zu and %zu bytes)\n",
                     remembered->size, plain->size);
        std::abort();
    }
    ExpectNoZeroByteMade("the renderer", markdown, length, plain);
    Smarten(remembered->data, remembered->size);
    hoedown_buffer_free(remembered);
    hoedown_buffer_free(plain);

    Smarten(markdown, length);
    return 0;
}
