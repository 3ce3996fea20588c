// libFuzzer target over the Markdown engine. The first bytes of an input
// choose the options, the rest is the Markdown:
//   0-1  extension bits (little endian)
//   2    HTML flags (low four bits); bit 4 selects the table-of-contents renderer
//   3    TOC level, as a signed byte
//   4    max nesting, less one (1..256)
// The rendered HTML then goes through SmartyPants, and so do the raw bytes.
#include <cstddef>
#include <cstdint>

#include "hoedown.h"

namespace {

constexpr std::size_t HeaderSize = 5;
constexpr unsigned AllExtensions = 0x7FFF & ~0x400u;

void Smarten(const std::uint8_t* data, std::size_t size) {
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_html_smartypants(output, data, size);
    hoedown_buffer_free(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderSize) return 0;
    unsigned extensions = (data[0] | data[1] << 8) & AllExtensions;
    unsigned htmlFlags = data[2] & 0xF;
    bool tableOfContents = data[2] & 0x10;
    int tocLevel = static_cast<std::int8_t>(data[3]);
    std::size_t maxNesting = static_cast<std::size_t>(data[4]) + 1;
    const std::uint8_t* markdown = data + HeaderSize;
    std::size_t length = size - HeaderSize;

    hoedown_renderer* renderer = tableOfContents
                                     ? hoedown_html_toc_renderer_new(tocLevel)
                                     : hoedown_html_renderer_new(static_cast<hoedown_html_flags>(htmlFlags), tocLevel);
    hoedown_document* document =
        hoedown_document_new(renderer, static_cast<hoedown_extensions>(extensions), maxNesting);
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_document_render(document, output, markdown, length);
    Smarten(output->data, output->size);
    hoedown_buffer_free(output);
    hoedown_document_free(document);
    hoedown_html_renderer_free(renderer);

    Smarten(markdown, length);
    return 0;
}
