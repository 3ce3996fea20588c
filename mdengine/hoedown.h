/* Quillon's Markdown engine: the public C interface.
 *
 * The interface is that of the Hoedown 3 library (type, function and
 * flag names and values), so that code written against that library builds
 * unchanged against this engine.  Input is any byte sequence; output is
 * appended to growable byte buffers. */
#ifndef MDENGINE_HOEDOWN_H
#define MDENGINE_HOEDOWN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Buffers                                                             */
/* ------------------------------------------------------------------ */

/* A growable byte buffer.  `data` holds `size` bytes of content within an
 * allocation of `asize` bytes, a whole number of `unit`s, that grows in steps
 * of `unit` bytes; from 64 KiB on it grows by at least half its allocation.
 * The content is not zero-terminated unless hoedown_buffer_cstr() is called. */
typedef struct hoedown_buffer {
    uint8_t* data;
    size_t size;
    size_t asize;
    size_t unit;
} hoedown_buffer;

/* All allocation goes through these; on failure they write
 * "Allocation failed.\n" to standard error and abort the process. */
void* hoedown_malloc(size_t size);
void* hoedown_calloc(size_t nmemb, size_t size);
void* hoedown_realloc(void* ptr, size_t size);

hoedown_buffer* hoedown_buffer_new(size_t unit);
void hoedown_buffer_init(hoedown_buffer* buf, size_t unit); /* for buffers embedded in other structures */
void hoedown_buffer_uninit(hoedown_buffer* buf);
void hoedown_buffer_free(hoedown_buffer* buf);
void hoedown_buffer_reset(hoedown_buffer* buf);              /* frees the data, size 0 */
void hoedown_buffer_grow(hoedown_buffer* buf, size_t neosz); /* ensures asize >= neosz, in whole units */
void hoedown_buffer_put(hoedown_buffer* buf, const uint8_t* data, size_t size);
void hoedown_buffer_puts(hoedown_buffer* buf, const char* str);
void hoedown_buffer_putc(hoedown_buffer* buf, uint8_t c);
void hoedown_buffer_set(hoedown_buffer* buf, const uint8_t* data, size_t size);
void hoedown_buffer_sets(hoedown_buffer* buf, const char* str);
int hoedown_buffer_eq(const hoedown_buffer* buf, const uint8_t* data, size_t size);
int hoedown_buffer_eqs(const hoedown_buffer* buf, const char* str);
int hoedown_buffer_prefix(const hoedown_buffer* buf, const char* prefix); /* 0 when buf starts with prefix */
void hoedown_buffer_slurp(hoedown_buffer* buf, size_t size);              /* drops the first `size` bytes */
const char* hoedown_buffer_cstr(hoedown_buffer* buf);                     /* zero-terminates without changing size */
void hoedown_buffer_printf(hoedown_buffer* buf, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void hoedown_buffer_put_utf8(hoedown_buffer* buf, unsigned int codepoint);

/* ------------------------------------------------------------------ */
/* Escaping                                                            */
/* ------------------------------------------------------------------ */

/* HTML escaping: & < > " ' always (' as &#39;); / as &#47; only when `secure`. */
void hoedown_escape_html(hoedown_buffer* output, const uint8_t* data, size_t size, int secure);
/* URL escaping for href and src attributes: bytes outside the URL-safe set as
 * %XX (upper-case hex), & as &amp; and ' as &#x27;. */
void hoedown_escape_href(hoedown_buffer* output, const uint8_t* data, size_t size);

/* ------------------------------------------------------------------ */
/* Document parser                                                     */
/* ------------------------------------------------------------------ */

typedef enum hoedown_extensions {
    /* block-level extensions */
    HOEDOWN_EXT_TABLES = (1 << 0),
    HOEDOWN_EXT_FENCED_CODE = (1 << 1),
    HOEDOWN_EXT_FOOTNOTES = (1 << 2),

    /* span-level extensions */
    HOEDOWN_EXT_AUTOLINK = (1 << 3),
    HOEDOWN_EXT_STRIKETHROUGH = (1 << 4),
    HOEDOWN_EXT_UNDERLINE = (1 << 5),
    HOEDOWN_EXT_HIGHLIGHT = (1 << 6),
    HOEDOWN_EXT_QUOTE = (1 << 7),
    HOEDOWN_EXT_SUPERSCRIPT = (1 << 8),
    HOEDOWN_EXT_MATH = (1 << 9),

    /* other flags */
    HOEDOWN_EXT_NO_INTRA_EMPHASIS = (1 << 11),
    HOEDOWN_EXT_SPACE_HEADERS = (1 << 12),
    HOEDOWN_EXT_MATH_EXPLICIT = (1 << 13),

    /* negative flags */
    HOEDOWN_EXT_DISABLE_INDENTED_CODE = (1 << 14)
} hoedown_extensions;

#define HOEDOWN_EXT_BLOCK (HOEDOWN_EXT_TABLES | HOEDOWN_EXT_FENCED_CODE | HOEDOWN_EXT_FOOTNOTES)
#define HOEDOWN_EXT_SPAN                                                                                \
    (HOEDOWN_EXT_AUTOLINK | HOEDOWN_EXT_STRIKETHROUGH | HOEDOWN_EXT_UNDERLINE | HOEDOWN_EXT_HIGHLIGHT | \
     HOEDOWN_EXT_QUOTE | HOEDOWN_EXT_SUPERSCRIPT | HOEDOWN_EXT_MATH)
#define HOEDOWN_EXT_FLAGS (HOEDOWN_EXT_NO_INTRA_EMPHASIS | HOEDOWN_EXT_SPACE_HEADERS | HOEDOWN_EXT_MATH_EXPLICIT)
#define HOEDOWN_EXT_NEGATIVE (HOEDOWN_EXT_DISABLE_INDENTED_CODE)

typedef enum hoedown_list_flags {
    HOEDOWN_LIST_ORDERED = (1 << 0),
    HOEDOWN_LI_BLOCK = (1 << 1) /* <li> holding block content */
} hoedown_list_flags;

typedef enum hoedown_table_flags {
    HOEDOWN_TABLE_ALIGN_LEFT = 1,
    HOEDOWN_TABLE_ALIGN_RIGHT = 2,
    HOEDOWN_TABLE_ALIGN_CENTER = 3,
    HOEDOWN_TABLE_ALIGNMASK = 3,
    HOEDOWN_TABLE_HEADER = 4
} hoedown_table_flags;

typedef enum hoedown_autolink_type {
    HOEDOWN_AUTOLINK_NONE,   /* not an autolink */
    HOEDOWN_AUTOLINK_NORMAL, /* a URL with its scheme */
    HOEDOWN_AUTOLINK_EMAIL   /* an e-mail address without "mailto:" */
} hoedown_autolink_type;

typedef struct hoedown_document hoedown_document;

typedef struct hoedown_renderer_data {
    void* opaque;
} hoedown_renderer_data;

/* The callbacks a renderer offers.  Block callbacks left NULL skip the
 * block; span callbacks left NULL, or returning 0, make the parser emit the
 * span's source text as it stands; low-level callbacks left NULL copy the
 * text into the output unchanged. */
typedef struct hoedown_renderer {
    void* opaque; /* renderer state, handed to callbacks as data->opaque */

    /* block level */
    void (*blockcode)(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_buffer* lang,
                      const hoedown_renderer_data* data);
    void (*blockquote)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*header)(hoedown_buffer* output, const hoedown_buffer* content, int level, const hoedown_renderer_data* data);
    void (*hrule)(hoedown_buffer* output, const hoedown_renderer_data* data);
    void (*list)(hoedown_buffer* output, const hoedown_buffer* content, hoedown_list_flags flags,
                 const hoedown_renderer_data* data);
    void (*listitem)(hoedown_buffer* output, const hoedown_buffer* content, hoedown_list_flags flags,
                     const hoedown_renderer_data* data);
    void (*paragraph)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*table)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*table_header)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*table_body)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*table_row)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*table_cell)(hoedown_buffer* output, const hoedown_buffer* content, hoedown_table_flags flags,
                       const hoedown_renderer_data* data);
    void (*footnotes)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    void (*footnote_def)(hoedown_buffer* output, const hoedown_buffer* content, unsigned int num,
                         const hoedown_renderer_data* data);
    void (*blockhtml)(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);

    /* span level */
    int (*autolink)(hoedown_buffer* output, const hoedown_buffer* link, hoedown_autolink_type type,
                    const hoedown_renderer_data* data);
    int (*codespan)(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);
    int (*double_emphasis)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*emphasis)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*underline)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*highlight)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*quote)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*image)(hoedown_buffer* output, const hoedown_buffer* link, const hoedown_buffer* title,
                 const hoedown_buffer* alt, const hoedown_renderer_data* data);
    int (*linebreak)(hoedown_buffer* output, const hoedown_renderer_data* data);
    int (*link)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_buffer* link,
                const hoedown_buffer* title, const hoedown_renderer_data* data);
    int (*triple_emphasis)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*strikethrough)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*superscript)(hoedown_buffer* output, const hoedown_buffer* content, const hoedown_renderer_data* data);
    int (*footnote_ref)(hoedown_buffer* output, unsigned int num, const hoedown_renderer_data* data);
    int (*math)(hoedown_buffer* output, const hoedown_buffer* text, int displaymode, const hoedown_renderer_data* data);
    int (*raw_html)(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);

    /* low level */
    void (*entity)(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);
    void (*normal_text)(hoedown_buffer* output, const hoedown_buffer* text, const hoedown_renderer_data* data);

    /* document level */
    void (*doc_header)(hoedown_buffer* output, int inline_render, const hoedown_renderer_data* data);
    void (*doc_footer)(hoedown_buffer* output, int inline_render, const hoedown_renderer_data* data);
} hoedown_renderer;

/* The renderer is borrowed: it must outlive the document. */
hoedown_document* hoedown_document_new(const hoedown_renderer* renderer, hoedown_extensions extensions,
                                       size_t max_nesting);
/* Renders `size` bytes of Markdown and appends the result to `output`. */
void hoedown_document_render(hoedown_document* doc, hoedown_buffer* output, const uint8_t* data, size_t size);
/* Renders span-level Markdown only (no blocks). */
void hoedown_document_render_inline(hoedown_document* doc, hoedown_buffer* output, const uint8_t* data, size_t size);
void hoedown_document_free(hoedown_document* doc);

/* ------------------------------------------------------------------ */
/* HTML renderers                                                      */
/* ------------------------------------------------------------------ */

typedef enum hoedown_html_flags {
    HOEDOWN_HTML_SKIP_HTML = (1 << 0),
    HOEDOWN_HTML_ESCAPE = (1 << 1),
    HOEDOWN_HTML_HARD_WRAP = (1 << 2),
    HOEDOWN_HTML_USE_XHTML = (1 << 3)
} hoedown_html_flags;

typedef enum hoedown_html_tag {
    HOEDOWN_HTML_TAG_NONE = 0,
    HOEDOWN_HTML_TAG_OPEN,
    HOEDOWN_HTML_TAG_CLOSE
} hoedown_html_tag;

/* The state behind the `opaque` pointer of both HTML renderers. */
typedef struct hoedown_html_renderer_state {
    void* opaque;
    struct {
        int header_count;
        int current_level;
        int level_offset;
        int nesting_level;
    } toc_data;
    hoedown_html_flags flags;
    /* optional: extra attributes for <a> elements */
    void (*link_attributes)(hoedown_buffer* output, const hoedown_buffer* url, const hoedown_renderer_data* data);
} hoedown_html_renderer_state;

/* Whether data starts with the tag `tagname`, and whether it opens or closes it. */
hoedown_html_tag hoedown_html_is_tag(const uint8_t* data, size_t size, const char* tagname);

/* HTML for the document; headers up to `nesting_level` get "toc_N" ids. */
hoedown_renderer* hoedown_html_renderer_new(hoedown_html_flags render_flags, int nesting_level);
/* A nested list of links to the headers up to `nesting_level`, instead of the document. */
hoedown_renderer* hoedown_html_toc_renderer_new(int nesting_level);
void hoedown_html_renderer_free(hoedown_renderer* renderer);

/* SmartyPants: typographic quotes, dashes and ellipses in HTML text. */
void hoedown_html_smartypants(hoedown_buffer* output, const uint8_t* data, size_t size);

/* "3.0.7", the behaviour this engine reproduces. */
void hoedown_version(int* major, int* minor, int* revision);

#ifdef __cplusplus
}
#endif

#endif
