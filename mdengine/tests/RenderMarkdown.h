// Renders Markdown to HTML through the engine's C interface, for the tests.
#pragma once

#include <string>

#include "hoedown.h"
#include "internal.h"

// Each call builds its own renderer and document and frees them before returning, so no state is
// carried from one call to the next. remember_scans is set on the document before rendering, which
// lets tests render the same input both ways.
inline std::string RenderMarkdown(const std::string& markdown, unsigned extensions = 0, size_t max_nesting = 16,
                                  bool remember_scans = true) {
    hoedown_renderer* renderer = hoedown_html_renderer_new(static_cast<hoedown_html_flags>(0), 0);
    hoedown_document* doc = hoedown_document_new(renderer, static_cast<hoedown_extensions>(extensions), max_nesting);
    doc->remember_scans = remember_scans;
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_document_render(doc, output, reinterpret_cast<const uint8_t*>(markdown.data()), markdown.size());
    // The HTML is copied out before the buffer is freed.
    std::string html(reinterpret_cast<const char*>(output->data), output->size);
    hoedown_buffer_free(output);
    hoedown_document_free(doc);
    hoedown_html_renderer_free(renderer);
    return html;
}
