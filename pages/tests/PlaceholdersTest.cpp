#include <gtest/gtest.h>

#include "Placeholders.h"

namespace quillon {
namespace {

struct ReplaceCase {
    const char* name;
    std::string text;
    std::string placeholder;
    std::string value;
    std::string expected;
};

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

}  // namespace
}  // namespace quillon
