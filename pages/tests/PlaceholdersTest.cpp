/*
 * Checks ReplaceAll against a table of literal-substitution cases, then checks that
 * ReplaceAllAsUtf16 gives exactly the UTF-16 units of converting ReplaceAll's whole UTF-8 result
 * at once. The second comparison covers rows where a value starts, completes or interrupts a
 * multi-byte sequence with the text around it. Each row is a ReplaceCase, and its name is streamed
 * into every failing expectation.
 */
#include <gtest/gtest.h>

#include "Placeholders.h"
#include "TextLoading.h"

namespace quillon {
namespace {

// One row: the text, the placeholder searched for, the value put in its place, and the expected
// UTF-8 result; name only labels failures.
struct ReplaceCase {
    const char* name;
    std::string text;
    std::string placeholder;
    std::string value;
    std::string expected;
};

// The rows pin the scan: after a match it resumes behind the match, so "aaaaa" with "aa" gives
// "bb" plus the leftover "a", an inserted value is never searched again, and an empty placeholder
// leaves the text unchanged.
TEST(ReplaceAllTest, ReplacesEveryOccurrenceLiterallyLeftToRight) {
    const ReplaceCase cases[] = {
        {"no occurrence", "plain text", "__X__", "v", "plain text"},
        {"empty text", "", "__X__", "v", ""},
        {"whole text", "__X__", "__X__", "value", "value"},
        {"several and adjacent", "a__X____X__b__X__", "__X__", "<1>", "a<1><1>b<1>"},
        {"removal", "[__X__]", "__X__", "", "[]"},
        {"scan resumes behind an occurrence", "aaaaa", "aa", "b", "bba"},
        {"inserted value is not scanned again", "__X__ __X__", "__X__", "__X____X__", "__X____X__ __X____X__"},
        {"special characters stay", "__X__", "__X__", "$1 $& \\0 \\", "$1 $& \\0 \\"},
        {"case matters", "__x__ __X__", "__X__", "v", "__x__ v"},
        {"zero bytes in text and value", std::string("a\0__X__b", 8), "__X__", std::string("\0", 1),
         std::string("a\0\0b", 4)},
        {"empty placeholder", "abc", "", "v", "abc"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.placeholder, c.value), c.expected) << c.name;
    }
}

TEST(ReplaceAllAsUtf16Test, EqualsConvertingTheWholeResult) {
    const ReplaceCase cases[] = {
        {"plain", "a__X__b__X__c", "__X__", "caf\xC3\xA9",
         "a"
         "caf\u00E9"
         "b"
         "caf\u00E9"
         "c"},
        {"no occurrence", "caf\xC3\xA9", "__X__", "v", "caf\u00E9"},
        {"empty everything", "", "__X__", "", ""},
        {"value outside the BMP", "[__X__]", "__X__", "\xF0\x9F\x98\x80", "[\U0001F600]"},
        {"sequence split around an empty value", "\xE2\x82__X__\xAC", "__X__", "", "\u20AC"},
        {"sequence completed by the value", "\xE2\x82__X__", "__X__", "\xAC!", "\u20AC!"},
        {"sequence completed by the next segment", "__X__\xAC", "__X__", "\xE2\x82", "\u20AC"},
        {"open sequence before a value", "\xE2\x82__X__", "__X__", "<p>", "\uFFFD<p>"},
        {"open sequence at the end of a value", "__X__<", "__X__", "a\xC3", "a\uFFFD<"},
        {"stray continuation byte after a value", "__X__\xA9", "__X__", "a", "a\uFFFD"},
        {"invalid bytes in the value", "<__X__>", "__X__", "\xFF\xC0\xAF", "<\uFFFD\uFFFD\uFFFD>"},
        {"empty placeholder", "x\xC3\xA9", "", "v", "x\u00E9"},
    };
    for (const ReplaceCase& c : cases) {
        // The reference converts the whole replaced text in one go, so a sequence split by a
        // placeholder decodes as if it had never been split; the second check ties that reference
        // to the row's expected text.
        const std::u16string whole = Utf8ToUtf16(ReplaceAll(c.text, c.placeholder, c.value));
        EXPECT_TRUE(ReplaceAllAsUtf16(c.text, c.placeholder, c.value) == whole) << c.name;
        EXPECT_EQ(Utf16ToUtf8(whole), c.expected) << c.name;
    }
}

TEST(ReplaceAllAsUtf16Test, LargeValuesEqualConvertingTheWholeResult) {
    // Values far longer than a slice of the conversion, with sequences of
    // every length at every alignment, invalid bytes, and a run of
    // continuation bytes longer than a slice.
    std::string mixed;
    const std::string units[] = {"<p>", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "x"};
    // The index mix (i * 7 + i / 5) % 7 varies which unit follows which, so multi-byte and invalid
    // units land at many offsets; the loop stops at the first size of at least 300000 bytes.
    for (std::size_t i = 0; mixed.size() < 300000; ++i) mixed += units[(i * 7 + i / 5) % 7];
    const std::string continuations = "a" + std::string(200000, '\x80') + "b";
    const std::string ascii(250000, 'q');
    // The last value puts a lone lead byte between a long ASCII run and the mixed units, so an
    // open sequence meets the following ASCII.
    for (const std::string& value : {mixed, continuations, ascii, ascii + "\xC3" + mixed}) {
        const std::string text = "<body>__X__</body>__X__";
        const std::u16string whole = Utf8ToUtf16(ReplaceAll(text, "__X__", value));
        EXPECT_TRUE(ReplaceAllAsUtf16(text, "__X__", value) == whole) << value.size();
    }
}

}  // namespace
}  // namespace quillon
