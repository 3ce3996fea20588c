// The table-of-contents renderer: instead of the document it writes a nested
// list of links to the headers ("#toc_N", numbered as the HTML renderer
// numbers its header ids).  Only headers and the spans inside them produce
// output; every other block is dropped.
//
// The depth of the list is measured from the first header: its level counts
// as depth 1, and each later header opens or closes lists to reach its own
// depth.  A later header above the first one's level closes the lists back to
// depth 0 or below, and the next header then starts a fresh outer list.
#include <cstdlib>

#include "hoedown.h"
#include "html_internal.h"

namespace mdengine {
namespace {

void RenderTocHeader(hoedown_buffer* output, const hoedown_buffer* content, int level,
                     const hoedown_renderer_data* data) {
    hoedown_html_renderer_state* state = RendererState(data);
    auto& toc = state->toc_data;
    if (level > toc.nesting_level) return;

    if (toc.current_level == 0) toc.level_offset = level - 1;
    level -= toc.level_offset;

    if (level > toc.current_level) {
        while (level > toc.current_level) {
            PutLiteral(output, "<ul>\n<li>\n");
            ++toc.current_level;
        }
    } else if (level < toc.current_level) {
        PutLiteral(output, "</li>\n");
        while (level < toc.current_level) {
            PutLiteral(output, "</ul>\n</li>\n");
            --toc.current_level;
        }
        PutLiteral(output, "<li>\n");
    } else {
        PutLiteral(output, "</li>\n<li>\n");
    }

    PutLiteral(output, "<a href=\"#toc_");
    PutDecimal(output, toc.header_count++);
    PutLiteral(output, "\">");
    PutBuffer(output, content);
    PutLiteral(output, "</a>\n");
}

// Inside the list a link shows its text only: the entry itself is a link.
int RenderTocLink(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_buffer*, const hoedown_buffer*,
                  const hoedown_renderer_data*) {
    PutBuffer(output, content);
    return 1;
}

void FinishToc(hoedown_buffer* output, int inline_render, const hoedown_renderer_data* data) {
    if (inline_render) return;
    auto& toc = RendererState(data)->toc_data;
    while (toc.current_level > 0) {
        PutLiteral(output, "</li>\n</ul>\n");
        --toc.current_level;
    }
    toc.header_count = 0;
}

hoedown_renderer BuildTocCallbacks() {
    hoedown_renderer r{};
    r.header = RenderTocHeader;
    SetSharedSpanCallbacks(r);
    r.link = RenderTocLink;
    r.doc_footer = FinishToc;
    return r;
}

}  // namespace
}  // namespace mdengine

extern "C" {

hoedown_renderer* hoedown_html_toc_renderer_new(int nesting_level) {
    static const hoedown_renderer kCallbacks = mdengine::BuildTocCallbacks();
    auto* renderer = static_cast<hoedown_renderer*>(hoedown_malloc(sizeof(hoedown_renderer)));
    *renderer = kCallbacks;
    renderer->opaque = mdengine::NewRendererState(static_cast<hoedown_html_flags>(0), nesting_level);
    return renderer;
}

}  // extern "C"
