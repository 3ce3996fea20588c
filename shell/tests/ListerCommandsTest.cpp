/*
 * Checks the text helpers of the lister commands: the find script built from search flags and
 * text, the space-separated search payload that carries flags and text, and the reading of a
 * copy-data buffer. Each test walks a table of cases. It compares the helper's result against the
 * expected text, or against the expected parsed fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "ListerCommands.h"

namespace quillon {
namespace {

// Turns UTF-16 into ASCII only for failure messages; every unit at or above 0x80 becomes '?' and
// is not decoded.
std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// Per the table, bit 1 wraps the call in a while loop and negates the third argument, bit 2 sets
// the second, bit 4 the fifth and bit 8 the third; 16 changes nothing. 9 = 8|1 gives "!true".
TEST(FindScriptTest, FillsTheTemplateFromTheFlags) {
    const struct {
        std::int32_t flags;
        const char16_t* text;
        const char16_t* script;
    } cases[] = {
        {0, u"abc", u"window.find('abc', false, false, false, false, false, false);"},
        {9, u"abc", u"while(window.find('abc', false, !true, false, false, false, false));"},
        {6, u"abc", u"window.find('abc', true, false, false, true, false, false);"},
        {1, u"abc", u"while(window.find('abc', false, !false, false, false, false, false));"},
        {8, u"abc", u"window.find('abc', false, true, false, false, false, false);"},
        {16, u"abc", u"window.find('abc', false, false, false, false, false, false);"},
        {16 | 2, u"abc", u"window.find('abc', true, false, false, false, false, false);"},
        // Negative flags: their low bits count like any others.
        {-1, u"x", u"while(window.find('x', true, !true, false, true, false, false));"},
        {-16, u"x", u"window.find('x', false, false, false, false, false, false);"},
        {0, u"it's", u"window.find('it\\'s', false, false, false, false, false, false);"},
        {0, u"a\\b", u"window.find('a\\\\b', false, false, false, false, false, false);"},
        {0, u"a\nb\r", u"window.find('a\\nb\\r', false, false, false, false, false, false);"},
        {0, u"a  b ", u"window.find('a  b ', false, false, false, false, false, false);"},
        {0, u"", u"window.find('', false, false, false, false, false, false);"},
    };
    // Quotes, backslashes, CR and LF in the text come out escaped inside the single-quoted
    // literal, while spaces stay as they are.
    for (const auto& c : cases) {
        EXPECT_EQ(BuildFindScript(c.text, c.flags), c.script) << c.flags << " " << Narrow(c.text);
    }
}

// The payload is the decimal flags, one space, then the text unchanged, so parsing must give back
// both even at INT32_MIN and with an empty or space-led text.
TEST(SearchPayloadTest, RoundTripsFlagsAndText) {
    const struct {
        std::int32_t flags;
        const char16_t* text;
        const char16_t* payload;
    } cases[] = {
        {0, u"abc", u"0 abc"},
        {9, u"two words ", u"9 two words "},
        {-5, u"x", u"-5 x"},
        {INT32_MAX, u"", u"2147483647 "},
        {INT32_MIN, u" lead", u"-2147483648  lead"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildSearchPayload(c.flags, c.text), c.payload);
        const auto request = ParseSearchPayload(c.payload);
        ASSERT_TRUE(request.has_value()) << Narrow(c.payload);
        EXPECT_EQ(request->flags, c.flags);
        EXPECT_EQ(request->text, c.text);
    }
}

// The flags are the leading number of the part before the first space, with an optional sign or
// leading tab. Exactly one space is dropped, so "007  x" leaves " x".
TEST(SearchPayloadTest, TakesTheNumberTheFirstPartBeginsWith) {
    const struct {
        const char16_t* payload;
        std::int32_t flags;
        const char16_t* text;
    } cases[] = {
        {u"+3 a", 3, u"a"},
        {u"1x two words", 1, u"two words"},
        {u"-0 x", 0, u"x"},
        {u"\t7 x", 7, u"x"},
        {u"007  x", 7, u" x"},
        // Without a blank the payload is both the number and the text.
        {u"5", 5, u"5"},
        {u"5abc", 5, u"5abc"},
        {u"12\tabc", 12, u"12\tabc"},
    };
    for (const auto& c : cases) {
        const auto request = ParseSearchPayload(c.payload);
        ASSERT_TRUE(request.has_value()) << Narrow(c.payload);
        EXPECT_EQ(request->flags, c.flags) << Narrow(c.payload);
        EXPECT_EQ(request->text, c.text) << Narrow(c.payload);
    }
}

// A payload is ignored when it is empty, when the part before the first space has no leading ASCII
// digits (as with " 5 abc"), or when the number falls outside 32 bits.
TEST(SearchPayloadTest, IgnoresPayloadsWithoutAUsableNumber) {
    const char16_t* ignored[] = {
        u"",
        u"abc",
        u" 5 abc",
        u"- 5",
        u"+ x",
        u"x1 x",
        u"2147483648 x",
        u"-2147483649 x",
        u"99999999999999999999 x",
        u"\u0661 abc",  // an Arabic-Indic digit is no digit here
    };
    for (const char16_t* payload : ignored) {
        EXPECT_FALSE(ParseSearchPayload(payload).has_value()) << Narrow(payload);
    }
}

// The size is in bytes and only whole UTF-16 units count: 3 bytes give one unit, "C". Reading also
// stops at the first zero unit.
TEST(CopyDataPayloadTest, StopsAtTheZeroOrTheSize) {
    const char16_t text[] = u"C:\\a.md\0tail";
    EXPECT_EQ(ReadCopyDataPayload(text, sizeof text), u"C:\\a.md");
    EXPECT_EQ(ReadCopyDataPayload(text, 4 * sizeof(char16_t)), u"C:\\a");
    EXPECT_EQ(ReadCopyDataPayload(text, 3), u"C");  // an odd byte is no unit
    EXPECT_EQ(ReadCopyDataPayload(text, 0), u"");
    // A null buffer yields an empty text whatever size is passed.
    EXPECT_EQ(ReadCopyDataPayload(nullptr, 8), u"");
}

// These numbers are the command values that sender and receiver must agree on.
TEST(CopyDataCommandTest, HasTheProtocolValues) {
    EXPECT_EQ(static_cast<int>(CopyDataCommand::LoadFile), 0);
    EXPECT_EQ(static_cast<int>(CopyDataCommand::Print), 1);
    EXPECT_EQ(static_cast<int>(CopyDataCommand::Search), 2);
    EXPECT_EQ(std::u16string(kPrintScript), u"window.print();");
}

}  // namespace
}  // namespace quillon
