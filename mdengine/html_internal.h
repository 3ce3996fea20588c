// Pieces shared by the HTML renderer (html.cpp), the table-of-contents
// renderer (toc.cpp) and SmartyPants (smartypants.cpp): buffer helpers and
// the span callbacks both renderers use.
#ifndef MDENGINE_HTML_INTERNAL_H
#define MDENGINE_HTML_INTERNAL_H

#include <cstddef>

#include "hoedown.h"

namespace mdengine {

// Appends a string literal without measuring it at run time.
template <size_t N>
inline void PutLiteral(hoedown_buffer* output, const char (&text)[N]) {
    hoedown_buffer_put(output, reinterpret_cast<const uint8_t*>(text), N - 1);
}

inline void PutBuffer(hoedown_buffer* output, const hoedown_buffer* content) {
    if (content && content->size) hoedown_buffer_put(output, content->data, content->size);
}

// Appends a non-negative or negative decimal number.
void PutDecimal(hoedown_buffer* output, long long value);

inline hoedown_html_renderer_state* RendererState(const hoedown_renderer_data* data) {
    return static_cast<hoedown_html_renderer_state*>(data->opaque);
}

// A fresh, zeroed renderer state with the given flags and TOC level.
hoedown_html_renderer_state* NewRendererState(hoedown_html_flags flags, int nesting_level);

// Span callbacks that render the same way in both renderers.
int RenderCodespan(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);
int RenderDoubleEmphasis(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderEmphasis(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderUnderline(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderHighlight(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderQuote(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderTripleEmphasis(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderStrikethrough(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
int RenderSuperscript(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
void RenderNormalText(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);

// Puts the callbacks above into a renderer.
void SetSharedSpanCallbacks(hoedown_renderer& r);

}  // namespace mdengine

#endif
