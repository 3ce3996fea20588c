// Growable buffers: content, allocation in whole units, and how often a
// large buffer filled byte by byte is reallocated.
#include <gtest/gtest.h>

#include <string>

#include "hoedown.h"

namespace {

TEST(Buffer, SmallBufferGrowsToTheNextWholeUnit) {
    hoedown_buffer* buf = hoedown_buffer_new(64);
    hoedown_buffer_putc(buf, 'a');
    EXPECT_EQ(buf->asize, 64u);
    hoedown_buffer_grow(buf, 65);
    EXPECT_EQ(buf->asize, 128u);
    hoedown_buffer_grow(buf, 1000);
    EXPECT_EQ(buf->asize, 1024u);
    hoedown_buffer_free(buf);
}

TEST(Buffer, LargeBufferGrowsByHalfItsAllocationInWholeUnits) {
    hoedown_buffer* buf = hoedown_buffer_new(100);
    hoedown_buffer_grow(buf, 100000);
    EXPECT_EQ(buf->asize, 100000u);
    hoedown_buffer_grow(buf, 100001);
    EXPECT_EQ(buf->asize, 150000u);
    hoedown_buffer_grow(buf, 150001);
    EXPECT_EQ(buf->asize, 225000u);
    hoedown_buffer_grow(buf, 1000001);  // more than half at once: just enough units
    EXPECT_EQ(buf->asize, 1000100u);
    hoedown_buffer_free(buf);
}

TEST(Buffer, FillingByteByByteReallocatesLogarithmicallyAndKeepsEveryByte) {
    constexpr size_t kSize = size_t{8} << 20;
    hoedown_buffer* buf = hoedown_buffer_new(64);
    size_t growths = 0;
    size_t asize = 0;
    for (size_t i = 0; i < kSize; ++i) {
        hoedown_buffer_putc(buf, static_cast<uint8_t>(i * 7));
        if (buf->asize != asize) {
            ++growths;
            asize = buf->asize;
            ASSERT_EQ(asize % 64, 0u);
        }
    }
    // 1024 one-unit steps up to 64 KiB, then about 12 steps of half.
    EXPECT_LE(growths, 1024u + 16u);
    ASSERT_EQ(buf->size, kSize);
    for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(buf->data[i], static_cast<uint8_t>(i * 7)) << i;
    const char* text = hoedown_buffer_cstr(buf);
    EXPECT_EQ(text[kSize], 0);
    EXPECT_EQ(buf->size, kSize);
    hoedown_buffer_free(buf);
}

// Short appends are copied inline: every length up to past the inline sizes,
// after content of every length, appends exactly the bytes given.
TEST(Buffer, AppendsOfEveryShortLengthCopyExactlyTheirBytes) {
    uint8_t source[48];
    for (size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<uint8_t>('A' + i);
    for (size_t before = 0; before < 20; ++before) {
        for (size_t length = 0; length <= 40; ++length) {
            hoedown_buffer* buf = hoedown_buffer_new(4);
            for (size_t i = 0; i < before; ++i) hoedown_buffer_putc(buf, '-');
            hoedown_buffer_put(buf, source + 3, length);
            hoedown_buffer_putc(buf, '|');
            const std::string expected =
                std::string(before, '-') + std::string(reinterpret_cast<const char*>(source + 3), length) + "|";
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(buf->data), buf->size), expected)
                << before << " then " << length;
            hoedown_buffer_free(buf);
        }
    }
}

}  // namespace
