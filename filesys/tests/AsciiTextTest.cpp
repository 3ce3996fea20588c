// The shared byte rules of ASCII text: white space, letter case, decimal
// numbers.
#include <gtest/gtest.h>

#include <string>

#include "AsciiText.h"

namespace quillon {
namespace {

// Tries every byte value. Exactly tab, LF, VT, FF, CR and space pass, and they are collected in
// that order of value.
TEST(AsciiText, SixBytesAreWhiteSpace) {
    std::string spaces;
    for (int c = 0; c < 256; ++c) {
        if (IsAsciiSpace(static_cast<char>(c))) spaces += static_cast<char>(c);
    }
    EXPECT_EQ(spaces, "\t\n\v\f\r ");
}

TEST(AsciiText, OnlyCapitalAsciiLettersAreLowered) {
    EXPECT_EQ(LowerAscii('A'), 'a');
    EXPECT_EQ(LowerAscii('Z'), 'z');
    EXPECT_EQ(LowerAscii('@'), '@');
    EXPECT_EQ(LowerAscii('['), '[');
    EXPECT_EQ(LowerAscii('z'), 'z');
    EXPECT_EQ(LowerAscii('\xC4'), '\xC4');
    EXPECT_EQ(LowerAscii(u'M'), u'm');
    EXPECT_EQ(LowerAscii(u'\u00C4'), u'\u00C4');
    // The char16_t form judges the whole unit, so a unit whose low byte is 'M' stays unchanged.
    EXPECT_EQ(LowerAscii(static_cast<char16_t>(u'M' + 0x100)), static_cast<char16_t>(u'M' + 0x100));
}

// Leading white space and a sign are consumed even when no digits follow (" \t+" ends at 3). Past
// the int32 range the value clamps to 2147483649 or -2147483649, one beyond each end, so FitsInt32
// still rejects it. A NUL ends the digits.
TEST(AsciiText, DecimalPrefixStopsAtTheFirstNonDigitAndSaturates) {
    struct Case {
        std::string text;
        bool hasDigits;
        long long value;
        std::size_t end;
    } cases[] = {
        {"", false, 0, 0},
        {" \t+", false, 0, 3},
        {"-", false, 0, 1},
        {"x1", false, 0, 0},
        {"\v\f 42x", true, 42, 5},
        {"-0012", true, -12, 5},
        {"+7 8", true, 7, 2},
        {"2147483647", true, 2147483647LL, 10},
        {"-2147483648", true, -2147483648LL, 11},
        {"2147483648", true, 2147483648LL, 10},
        {"2147483649", true, 2147483649LL, 10},
        {"2147483650", true, 2147483649LL, 10},
        {"-99999999999999999999999", true, -2147483649LL, 24},
        {std::string("5\0"
                     "6",
                     3),
         true, 5, 1},
    };
    // Each failure message shows the case's text.
    for (const Case& c : cases) {
        const DecimalPrefix number = ReadDecimalPrefix(c.text);
        EXPECT_EQ(number.hasDigits, c.hasDigits) << c.text;
        EXPECT_EQ(number.value, c.value) << c.text;
        EXPECT_EQ(number.end, c.end) << c.text;
    }
    // FitsInt32 accepts the exact ends of the int32 range and rejects one past each.
    EXPECT_TRUE(FitsInt32(-2147483648LL));
    EXPECT_TRUE(FitsInt32(2147483647LL));
    EXPECT_FALSE(FitsInt32(2147483648LL));
    EXPECT_FALSE(FitsInt32(-2147483649LL));
}

}  // namespace
}  // namespace quillon
