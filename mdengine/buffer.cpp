// Growable byte buffers and the allocation wrappers of the engine.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hoedown.h"
#include "internal.h"

namespace mdengine {

// Writes a fixed message to standard error and aborts, so it never returns; every caller below may
// treat any pointer it got back from an allocation as non-null.
void AllocationFailed() {
    std::fputs("Allocation failed.\n", stderr);
    std::abort();
}

namespace {

// memcpy, with the short copies that make most appends done inline: two
// possibly overlapping loads of 8, 4 or 1 bytes cover every size up to 16.
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t size) {
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        // For 8 to 16 bytes, the first and the last eight bytes are loaded before either is
        // stored; with size 11, head covers bytes 0-7 and tail bytes 3-10, overlapping on 3-7.
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + size - 4, &tail, 4);
    } else if (size) {
        // For 1 to 3 bytes, three indices cover every byte: size 3 gives 0, 1, 2; size 2 gives 0,
        // 1, 1; size 1 gives 0, 0, 0.
        uint8_t first = from[0], middle = from[size / 2], last = from[size - 1];
        to[0] = first;
        to[size / 2] = middle;
        to[size - 1] = last;
    }
}

}  // namespace
}  // namespace mdengine

using mdengine::AllocationFailed;

extern "C" {

void* hoedown_malloc(size_t size) {
    // A zero request is raised to one byte so that a null result can only mean failure and never
    // the null that malloc may return for a size of zero.
    void* p = std::malloc(size ? size : 1);
    if (!p) AllocationFailed();
    return p;
}

void* hoedown_calloc(size_t nmemb, size_t size) {
    void* p = std::calloc(nmemb ? nmemb : 1, size ? size : 1);
    if (!p) AllocationFailed();
    return p;
}

// The same rule keeps realloc from being called with size zero, whose result would otherwise be
// null or a freed block.
void* hoedown_realloc(void* ptr, size_t size) {
    void* p = std::realloc(ptr, size ? size : 1);
    if (!p) AllocationFailed();
    return p;
}

void hoedown_buffer_init(hoedown_buffer* buf, size_t unit) {
    buf->data = nullptr;
    buf->size = 0;
    buf->asize = 0;
    buf->unit = unit;
}

// Releases the bytes but keeps the unit, so the buffer can be filled again without a new init.
void hoedown_buffer_uninit(hoedown_buffer* buf) {
    std::free(buf->data);
    buf->data = nullptr;
    buf->size = buf->asize = 0;
}

hoedown_buffer* hoedown_buffer_new(size_t unit) {
    auto* buf = static_cast<hoedown_buffer*>(hoedown_malloc(sizeof(hoedown_buffer)));
    hoedown_buffer_init(buf, unit);
    return buf;
}

// A null buffer is ignored; otherwise both the bytes and the header from hoedown_buffer_new are
// released.
void hoedown_buffer_free(hoedown_buffer* buf) {
    if (!buf) return;
    std::free(buf->data);
    std::free(buf);
}

void hoedown_buffer_reset(hoedown_buffer* buf) {
    std::free(buf->data);
    buf->data = nullptr;
    buf->size = buf->asize = 0;
}

void hoedown_buffer_grow(hoedown_buffer* buf, size_t neosz) {
    // Never shrinks: a request at or below the current allocation changes nothing.
    if (buf->asize >= neosz) return;
    // A unit of zero is treated as one byte.
    size_t unit = buf->unit ? buf->unit : 1;
    // A large buffer grows by at least half its allocation: filled a few
    // bytes at a time, it is then moved a logarithmic number of times, where
    // growing by one unit would move it once per unit on heaps that copy a
    // large block to grow it.
    size_t wanted = neosz;
    // The SIZE_MAX / 3 bound keeps asize + asize / 2 from overflowing. Example, assuming 1000
    // reaches the threshold: with asize 1000 and a request for 1010, wanted becomes 1500; with
    // unit 64, 1500 % 64 is 28, so 36 more bytes give 1536.
    if (buf->asize >= mdengine::kGeometricGrowthFrom && buf->asize <= SIZE_MAX / 3 &&
        wanted < buf->asize + buf->asize / 2)
        wanted = buf->asize + buf->asize / 2;
    // Round up to a whole number of units; refuse sizes whose rounding overflows.
    size_t rem = wanted % unit;
    size_t neoasz = wanted;
    if (rem) {
        if (wanted > SIZE_MAX - (unit - rem)) AllocationFailed();
        neoasz = wanted + (unit - rem);
    }
    buf->data = static_cast<uint8_t*>(hoedown_realloc(buf->data, neoasz));
    buf->asize = neoasz;
}

void hoedown_buffer_put(hoedown_buffer* buf, const uint8_t* data, size_t size) {
    if (size == 0) return;
    // Relies on size never exceeding asize, so this unsigned difference cannot wrap.
    if (buf->asize - buf->size < size) {
        // Stops before size + size could wrap past SIZE_MAX into a small request.
        if (buf->size > SIZE_MAX - size) AllocationFailed();
        hoedown_buffer_grow(buf, buf->size + size);
    }
    mdengine::CopyBytes(buf->data + buf->size, data, size);
    buf->size += size;
}

void hoedown_buffer_puts(hoedown_buffer* buf, const char* str) {
    hoedown_buffer_put(buf, reinterpret_cast<const uint8_t*>(str), std::strlen(str));
}

void hoedown_buffer_putc(hoedown_buffer* buf, uint8_t c) {
    if (buf->size >= buf->asize) hoedown_buffer_grow(buf, buf->size + 1);
    buf->data[buf->size++] = c;
}

// Keeps the allocation and overwrites from offset zero.
void hoedown_buffer_set(hoedown_buffer* buf, const uint8_t* data, size_t size) {
    buf->size = 0;
    hoedown_buffer_put(buf, data, size);
}

void hoedown_buffer_sets(hoedown_buffer* buf, const char* str) {
    hoedown_buffer_set(buf, reinterpret_cast<const uint8_t*>(str), std::strlen(str));
}

int hoedown_buffer_eq(const hoedown_buffer* buf, const uint8_t* data, size_t size) {
    if (buf->size != size) return 0;
    // A size of zero skips memcmp, whose pointers may then be null.
    return size == 0 || std::memcmp(buf->data, data, size) == 0;
}

int hoedown_buffer_eqs(const hoedown_buffer* buf, const char* str) {
    return hoedown_buffer_eq(buf, reinterpret_cast<const uint8_t*>(str), std::strlen(str));
}

// Returns 0 when the buffer begins with prefix. It returns the difference of the first mismatching
// bytes. It returns -1 when the buffer ends before prefix does.
int hoedown_buffer_prefix(const hoedown_buffer* buf, const char* prefix) {
    for (size_t i = 0; i < buf->size; ++i) {
        if (prefix[i] == 0) return 0;
        if (buf->data[i] != static_cast<uint8_t>(prefix[i])) return buf->data[i] - static_cast<uint8_t>(prefix[i]);
    }
    return prefix[buf->size] == 0 ? 0 : -1;
}

void hoedown_buffer_slurp(hoedown_buffer* buf, size_t size) {
    if (size >= buf->size) {
        buf->size = 0;
        return;
    }
    buf->size -= size;
    // The source and destination overlap, so memmove is used to shift the kept tail to the front.
    std::memmove(buf->data, buf->data + size, buf->size);
}

const char* hoedown_buffer_cstr(hoedown_buffer* buf) {
    // The zero byte lies past size and is not counted. An existing one is reused without growing.
    if (buf->size < buf->asize && buf->data[buf->size] == 0) return reinterpret_cast<char*>(buf->data);
    hoedown_buffer_grow(buf, buf->size + 1);
    buf->data[buf->size] = 0;
    return reinterpret_cast<char*>(buf->data);
}

void hoedown_buffer_printf(hoedown_buffer* buf, const char* fmt, ...) {
    // Guarantees at least one free byte, so data is non-null before vsnprintf writes into it.
    if (buf->size >= buf->asize) hoedown_buffer_grow(buf, buf->size + 1);
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(reinterpret_cast<char*>(buf->data + buf->size), buf->asize - buf->size, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf reports the full length without the terminator; when that did not fit, the buffer
    // grows to n + 1 and the list is restarted, since the first pass consumed it.
    if (static_cast<size_t>(n) >= buf->asize - buf->size) {
        hoedown_buffer_grow(buf, buf->size + static_cast<size_t>(n) + 1);
        va_start(ap, fmt);
        n = std::vsnprintf(reinterpret_cast<char*>(buf->data + buf->size), buf->asize - buf->size, fmt, ap);
        va_end(ap);
        if (n < 0) return;
    }
    buf->size += static_cast<size_t>(n);
}

void hoedown_buffer_put_utf8(hoedown_buffer* buf, unsigned int c) {
    uint8_t u[4];
    if (c < 0x80) {
        hoedown_buffer_putc(buf, static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        // Two bytes for code points below 0x800: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
        // 0x29).
        u[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        u[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        hoedown_buffer_put(buf, u, 2);
    } else if (c < 0x10000) {
        u[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        u[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        u[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        hoedown_buffer_put(buf, u, 3);
    } else if (c < 0x110000) {
        u[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
        u[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        u[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        u[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        hoedown_buffer_put(buf, u, 4);
    } else {
        hoedown_buffer_puts(buf, "\xEF\xBF\xBD");
    }
}

void hoedown_version(int* major, int* minor, int* revision) {
    *major = 3;
    *minor = 0;
    *revision = 7;
}

}  // extern "C"
