// Text loading: encoding detection, UTF-16 files read as UTF-8, and the
// UTF-8 <-> UTF-16 conversions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TextLoading.h"

namespace quillon {
namespace {

using E = TextEncoding;

// Each int is cast to char, so values 0x80-0xFF keep their low byte and zero bytes stay in the
// string instead of ending it.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

// Appends piece the given number of times; zero or a negative count gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += piece;
    return result;
}

// A row for DetectTextEncoding: the input bytes and the verdict expected for exactly those bytes;
// name labels the failure.
struct DetectCase {
    std::string name;
    std::string bytes;
    E encoding;
};

// The rows follow the order of checks the test expects: a byte-order mark, then the UTF-8 scan
// with its ASCII outcome, then UTF-16 guesses from line-break pairs, then zero-byte shares, with
// 8-bit or not-text last.
TEST(DetectTextEncoding, EveryRuleInItsOrder) {
    // A lead byte as the very last byte does not fail the scan, so "caf" plus one lead byte stays
    // Ascii, while a following space makes it EightBit; a mark cut short is only scanned as UTF-8.
    // Shares count whole byte pairs, a final odd byte left out.
    const std::vector<DetectCase> cases = {
        {"empty", "", E::Ascii},
        {"UTF-16 LE mark", Bytes({0xFF, 0xFE}), E::Utf16LeBom},
        {"UTF-16 BE mark", Bytes({0xFE, 0xFF, 0x00, 0x41}), E::Utf16BeBom},
        {"UTF-8 mark", Bytes({0xEF, 0xBB, 0xBF, 'a'}), E::Utf8Bom},
        {"UTF-8 mark cut short", Bytes({0xEF, 0xBB}), E::Utf8},
        {"ASCII", "plain text\r\n", E::Ascii},
        {"long ASCII", Repeat("0123456789abcdef", 10), E::Ascii},
        {"lead byte at the very end", "caf" + Bytes({0xE9}), E::Ascii},
        {"lead byte then space", "caf" + Bytes({0xE9}) + " ", E::EightBit},
        {"two-byte form", "caf" + Bytes({0xC3, 0xA9}), E::Utf8},
        {"sequence cut by the end after a continuation", Repeat("x", 9) + Bytes({0xE2, 0x82}), E::Utf8},
        {"four-byte form after a long ASCII run", Repeat("y", 17) + Bytes({0xF0, 0x9F, 0x98, 0x80}), E::Utf8},
        {"overlong three-byte form accepted", Bytes({0xE0, 0x80, 0x80}), E::Utf8},
        {"encoded surrogate accepted", Bytes({0xED, 0xA0, 0x80}), E::Utf8},
        {"C0 fails", Bytes({'a', 0xC0, 0x80}), E::EightBit},
        {"C1 fails", Bytes({0xC1, 0xBF}), E::EightBit},
        {"F5 fails", Bytes({0xF5, 0x80, 0x80, 0x80}), E::EightBit},
        {"FF fails", Bytes({'a', 'b', 0xFF}), E::EightBit},
        {"stray continuation fails", Bytes({0x80, 'a'}), E::EightBit},
        {"missing continuation fails", Bytes({0xC3, 'a', 'b', 'c'}), E::EightBit},
        {"LE by line breaks", Bytes({0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}), E::Utf16Le},
        {"BE by line breaks", Bytes({0x00, 0x41, 0x00, 0x0D, 0x00, 0x0A}), E::Utf16Be},
        {"LE line break beats a high share of even zeros",
         Bytes({0x0A, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44}), E::Utf16Le},
        {"final odd byte not a pair", Bytes({0x00, 0x41, 0x00, 0x42, 0x00}), E::Utf16Be},
        {"both kinds of break fall through to the shares",
         Bytes({0x0A, 0x00, 0x00, 0x0A, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44, 0x00}), E::NotText},
        {"LE by zero shares", Bytes({0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44, 0x00}), E::Utf16Le},
        {"BE by zero shares", Bytes({0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44}), E::Utf16Be},
        {"single zero byte", Bytes({0x00}), E::Utf16Be},
        // 10 pairs: odd share 7/10 is not above 70 percent.
        {"odd share exactly at the limit", Repeat(Bytes({'a', 0}), 7) + Repeat("ab", 3), E::NotText},
        {"odd share just above the limit", Repeat(Bytes({'a', 0}), 8) + Repeat("ab", 2), E::Utf16Le},
        // 20 pairs, 17 LE-looking, 2 zeros at even offsets: 2/20 is not below 10 percent.
        {"even share exactly at the limit", Repeat(Bytes({'a', 0}), 17) + Bytes({0, 'b', 0, 'c', 'd', 'e'}),
         E::NotText},
        {"even share just below the limit", Repeat(Bytes({'a', 0}), 17) + Bytes({0, 'b', 'x', 'c', 'd', 'e'}),
         E::Utf16Le},
        {"one zero in the middle", "abc" + Bytes({0}) + "def", E::NotText},
        {"8-bit text", Bytes({'n', 0xE4, 'c', 'h', 's', 't', 'e'}), E::EightBit},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes.data(), c.bytes.size()), c.encoding) << c.name;
}

TEST(DetectTextEncoding, NeverReadsPastTheLength) {
    // Only the given prefix counts: the mark after it is not seen.
    const std::string bytes = "ab" + Bytes({0xFF, 0xFE});
    EXPECT_EQ(DetectTextEncoding(bytes.data(), 2), E::Ascii);
    // A single 0xFF is too short to be a mark and fails the scan, so the row expects the 8-bit
    // verdict.
    EXPECT_EQ(DetectTextEncoding(bytes.data() + 2, 1), E::EightBit);
    EXPECT_EQ(DetectTextEncoding(nullptr, 0), E::Ascii);
    // Exactly sized heap blocks, so that a sanitizer build catches an overrun.
    for (std::size_t n = 1; n <= 20; ++n) {
        // All-continuation and all-zero blocks push the scan toward its UTF-8 and UTF-16 paths at
        // each length; only the absence of an overrun matters, so the results are discarded.
        std::vector<char> block(n, '\x80');
        DetectTextEncoding(block.data(), n);
        std::vector<char> zeros(n, '\0');
        DetectTextEncoding(zeros.data(), n);
    }
}

// The UTF-8 scan as a plain byte-by-byte walk: true when the bytes pass it.
bool PassesUtf8Scan(const std::string& bytes) {
    // Continuation bytes still owed by the last lead byte; a nonzero count at the end does not
    // fail the walk, matching the detector's acceptance of a sequence cut by the end of the input.
    unsigned pending = 0;
    for (unsigned char c : bytes) {
        // A zero byte fails the walk anywhere, inside a sequence or not.
        if (c == 0) return false;
        if (pending > 0) {
            if (c < 0x80 || c > 0xBF) return false;
            --pending;
        } else if (c >= 0x80) {
            // Lead ranges: C2-DF owe one continuation, E0-EF two, F0-F4 three; C0, C1 and F5-FF
            // fail. Only the lead byte is checked, so overlong and surrogate forms pass.
            if (c >= 0xC2 && c <= 0xDF) {
                pending = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                pending = 2;
            } else if (c >= 0xF0 && c <= 0xF4) {
                pending = 3;
            } else {
                return false;
            }
        }
    }
    return true;
}

TEST(DetectTextEncoding, Utf8ScanAgreesWithAByteWalkAtEveryLengthAndOffset) {
    // Mostly well-formed text with sequences at every alignment, and a rare
    // stray byte; the lengths cross several 16-byte blocks.
    const std::vector<std::string> pieces = {
        "a",
        "bc",
        "defghij",
        Bytes({0xC3, 0xA9}),
        Bytes({0xE2, 0x82, 0xAC}),
        Bytes({0xF0, 0x9F, 0x98, 0x80}),
        Bytes({0xF4, 0x8F, 0xBF, 0xBF}),
        Bytes({0xE0, 0x80, 0x80}),
        Bytes({0xED, 0xA0, 0x80}),
    };
    const std::string strays = Bytes({0x00, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xE0, 0xF0, 0xF4, 0xF5, 0xFF});
    // A fixed seed, so every run draws the same 40000 texts and a failure reproduces.
    std::mt19937 random(11);
    int utf8 = 0;
    int notUtf8 = 0;
    for (int round = 0; round < 40000; ++round) {
        std::string text;
        // Target lengths of 0 to 69 bytes; whole pieces are appended, so a text can overshoot the
        // target by part of a piece.
        std::size_t target = random() % 70;
        while (text.size() < target) {
            // About one append in 40 is a single stray byte, which keeps most texts valid yet
            // still lets many fail.
            if (random() % 40 == 0) {
                text += strays[random() % strays.size()];
            } else {
                text += pieces[random() % pieces.size()];
            }
        }
        // One round in four, the text is cut to any length from 0 to its full size.
        if (random() % 4 == 0) text.resize(random() % (text.size() + 1));                    // cut inside a sequence
        // A first byte of 0xEF or above could start a byte-order mark and take detection away from
        // the scan, so it is replaced; a one-byte text is left as it is.
        if (text.size() >= 2 && static_cast<unsigned char>(text[0]) >= 0xEF) text[0] = 'x';  // no mark
        bool passes = PassesUtf8Scan(text);
        // In text that passes, every continuation byte was taken as one.
        bool anyContinuation = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0xC0) == 0x80; });
        // A passing text without any continuation byte is pure ASCII and must be reported as
        // Ascii; any continuation byte makes the verdict Utf8.
        E expected = anyContinuation ? E::Utf8 : E::Ascii;
        E detected = DetectTextEncoding(text.data(), text.size());
        // A failing text may get any verdict except these two, so the checks only exclude Ascii
        // and Utf8.
        if (passes) {
            ++utf8;
            ASSERT_EQ(detected, expected) << testing::PrintToString(text);
        } else {
            ++notUtf8;
            ASSERT_NE(detected, E::Ascii) << testing::PrintToString(text);
            ASSERT_NE(detected, E::Utf8) << testing::PrintToString(text);
        }
    }
    // Both counts must be large, so the random texts really cover passing and failing input rather
    // than mostly one side.
    EXPECT_GT(utf8, 1000);
    EXPECT_GT(notUtf8, 1000);
}

// A fresh folder under /tmp for each test; files are written into it and the whole folder is
// removed in TearDown.
class TextFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillon-text-XXXXXX";
        // mkdtemp replaces the XXXXXX in place and, on success, returns the array's address, so
        // the name is copied into root_ before the local array goes away.
        root_ = mkdtemp(pattern);
    }
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
    std::u16string Write(const std::string& name, const std::string& content) {
        // The file is created or truncated; the temporary stream is flushed and closed at the end
        // of this statement, before the path is returned and read.
        std::ofstream(root_ + "/" + name, std::ios::binary) << content;
        return Path(name);
    }
    std::u16string Path(const std::string& name) const {
        // Widens each byte to one char16_t, which gives the right UTF-16 path only while the path
        // is ASCII.
        std::string path = root_ + "/" + name;
        return std::u16string(path.begin(), path.end());
    }
    std::string root_;
};

// Every row goes to the same file and is read back. A UTF-8 mark is kept, a UTF-16 mark is
// dropped, and a second mark becomes a character. A high surrogate without a low one after it ends
// the text there, while a lone low surrogate becomes U+FFFD.
TEST_F(TextFolder, ReadsEveryEncodingAsUtf8) {
    const std::string snowman = Bytes({0xE2, 0x98, 0x83});
    const std::string grinning = Bytes({0xF0, 0x9F, 0x98, 0x80});
    const std::string replacement = Bytes({0xEF, 0xBF, 0xBD});
    struct Case {
        std::string name;
        std::string content;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty file", "", ""},
        {"UTF-8 mark kept", Bytes({0xEF, 0xBB, 0xBF}) + "# x\n", Bytes({0xEF, 0xBB, 0xBF}) + "# x\n"},
        {"LE with mark", Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}), "A\r\n"},
        {"LE without mark", Bytes({0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}), "A\r\n"},
        {"BE without mark", Bytes({0x00, 0x41, 0x00, 0x0D, 0x00, 0x0A}), "A\r\n"},
        {"BE with mark", Bytes({0xFE, 0xFF, 0x26, 0x03, 0x00, 0x0A}), snowman + "\n"},
        {"LE by zero shares", Bytes({0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44, 0x00}), "ABCD"},
        {"single zero byte", Bytes({0x00}), ""},
        {"final odd byte dropped", Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), "A"},
        {"mark alone", Bytes({0xFF, 0xFE}), ""},
        {"LE mark inside is a character", Bytes({0xFF, 0xFE, 0xFF, 0xFE, 0x41, 0x00}), Bytes({0xEF, 0xBB, 0xBF}) + "A"},
        {"two- and three-byte forms", Bytes({0xFF, 0xFE, 0xE9, 0x00, 0xAC, 0x20}),
         Bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC})},
        {"surrogate pair", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x21, 0x00}), grinning + "!"},
        {"BE surrogate pair", Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), grinning},
        {"high surrogate then ordinary unit ends the text",
         Bytes({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8, 0x42, 0x00, 0x43, 0x00}), "A"},
        {"high surrogate then another high ends the text",
         Bytes({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}), "A"},
        {"high surrogate in the last unit dropped", Bytes({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8}), "A"},
        {"lone low surrogate", Bytes({0xFF, 0xFE, 0x00, 0xDE, 0x41, 0x00}), replacement + "A"},
        {"ASCII blocks around non-ASCII",
         Bytes({0xFF, 0xFE}) + Repeat(Bytes({'a', 0}), 5) + Bytes({0xE9, 0x00}) + Repeat(Bytes({'b', 0}), 6),
         "aaaaa" + Bytes({0xC3, 0xA9}) + "bbbbbb"},
        {"zero units converted", Bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00}), std::string("\0A", 2)},
        {"8-bit text unchanged", "caf" + Bytes({0xE9}) + " ", "caf" + Bytes({0xE9}) + " "},
        {"non-text unchanged", std::string("abc\0def", 7), std::string("abc\0def", 7)},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadTextFileAsUtf8(Write("case.txt", c.content)), c.text) << c.name;
}

// Little-endian UTF-16 bytes as UTF-8, for files without surrogates.
std::string Utf16LeAsUtf8(const std::string& bytes) {
    std::u16string units;
    // Byte i is the low half and byte i + 1 the high half of each unit; a final odd byte is left
    // out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return Utf16ToUtf8(units);
}

TEST_F(TextFolder, LargeFilesGetTheVerdictOfTheirWholeContent) {
    // Files of more than a megabyte are read in pieces and scanned as they
    // arrive; what decides is still the whole content, up to its last byte.
    const std::string euro = Bytes({0xE2, 0x82, 0xAC});
    // Two-, three- and four-byte sequences at every alignment.
    const std::string utf8 =
        Repeat("ab" + euro + "c" + Bytes({0xC3, 0xA9}) + "d" + Bytes({0xF0, 0x9F, 0x98, 0x80}), 160000);
    // 160000 repeats of 8 bytes is 1280000 bytes, enough to be read in pieces; the UTF-8 content
    // repeats 13 bytes 160000 times.
    const std::string ascii = Repeat("abcdefgh", 160000);
    std::string strayLate = utf8;
    // One 0xFF byte 1000 bytes before the end replaces part of a sequence, so bytes already
    // scanned as UTF-8 must still end with an EightBit verdict.
    strayLate[strayLate.size() - 1000] = static_cast<char>(0xFF);
    // The break pair comes only after 1280000 ASCII bytes; the expected text reads the whole file
    // as little-endian pairs, so the late UTF-16 signal decides how even the first megabyte is
    // decoded.
    const std::string breakLate = ascii + Bytes({0x0D, 0x00}) + "ab";
    struct Case {
        std::string name;
        std::string content;
        std::string text;
        E encoding;
    };
    const std::vector<Case> cases = {
        {"UTF-8", utf8, utf8, E::Utf8},
        {"ASCII", ascii, ascii, E::Ascii},
        {"UTF-8 mark", Bytes({0xEF, 0xBB, 0xBF}) + utf8, Bytes({0xEF, 0xBB, 0xBF}) + utf8, E::Utf8Bom},
        {"sequence cut by the end", ascii + "x" + Bytes({0xE2, 0x82}), ascii + "x" + Bytes({0xE2, 0x82}), E::Utf8},
        {"lead byte at the end", ascii + "x" + Bytes({0xE2}), ascii + "x" + Bytes({0xE2}), E::Ascii},
        {"stray byte near the end", strayLate, strayLate, E::EightBit},
        {"zero near the end", ascii + "a" + Bytes({0}) + "b", ascii + "a" + Bytes({0}) + "b", E::NotText},
        // Decoded as UTF-16, then classified as the text it became.
        {"UTF-16 line break near the end", breakLate, Utf16LeAsUtf8(breakLate), E::Utf8},
        {"UTF-16 with a mark, ASCII only", Bytes({0xFF, 0xFE}) + Repeat(Bytes({'a', 0}), 600000), Repeat("a", 600000),
         E::Ascii},
        {"UTF-16 with a mark, beyond ASCII", Bytes({0xFF, 0xFE}) + Repeat(Bytes({'a', 0, 0xAC, 0x20}), 300000),
         Repeat("a" + euro, 300000), E::Utf8},
    };
    // Each file is read with and without the encoding output; the verdict must also equal
    // DetectTextEncoding on the returned text, so for UTF-16 files it describes the UTF-8 that
    // came out, not the bytes on disk.
    for (const auto& c : cases) {
        const std::u16string path = Write("large.txt", c.content);
        EXPECT_TRUE(ReadTextFileAsUtf8(path) == c.text) << c.name;
        // Preset to NotText, so a verdict left unwritten fails every case that expects another
        // one.
        E encoding = E::NotText;
        EXPECT_TRUE(ReadTextFileAsUtf8(path, encoding) == c.text) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
        EXPECT_EQ(encoding, DetectTextEncoding(c.text.data(), c.text.size())) << c.name;
    }
}

TEST_F(TextFolder, SmallFilesGiveTheEncodingOfTheirText) {
    struct Case {
        std::string content;
        E encoding;
    };
    // UTF-16 input gives the verdict of its converted text: Ascii when only ASCII came out, Utf8
    // beyond that, and a converted zero byte gets the same verdict as one zero byte passed to
    // DetectTextEncoding.
    const std::vector<Case> cases = {
        {"", E::Ascii},
        {"plain", E::Ascii},
        {"caf" + Bytes({0xC3, 0xA9}), E::Utf8},
        {"caf" + Bytes({0xE9}) + " ", E::EightBit},
        {Bytes({0xEF, 0xBB, 0xBF}) + "x", E::Utf8Bom},
        {Bytes({0xFF, 0xFE, 0x41, 0x00}), E::Ascii},
        {Bytes({0xFE, 0xFF, 0x26, 0x03}), E::Utf8},
        {Bytes({0x41, 0x00, 0x0D, 0x00}), E::Ascii},
        {Bytes({0xFF, 0xFE, 0x00, 0x00}), E::Utf16Be},  // the text is one zero byte
    };
    for (const auto& c : cases) {
        E encoding = E::NotText;
        const std::string text = ReadTextFileAsUtf8(Write("small.txt", c.content), encoding);
        EXPECT_EQ(encoding, c.encoding) << testing::PrintToString(c.content);
        // The overload with the encoding output must return the same text as the plain one.
        EXPECT_EQ(text, ReadTextFileAsUtf8(Path("small.txt"))) << testing::PrintToString(c.content);
    }
    // Preset to a verdict other than the expected one, so the check shows that a missing file sets
    // the encoding to Ascii, the verdict of empty text, instead of leaving it as it was.
    E encoding = E::Utf8;
    EXPECT_EQ(ReadTextFileAsUtf8(Path("missing.txt"), encoding), "");
    EXPECT_EQ(encoding, E::Ascii);
}

// Expects empty text for a missing file, a folder, an empty path, and a path whose part before an
// embedded zero unit names a real file.
TEST_F(TextFolder, UnreadablePathsGiveEmptyText) {
    mkdir((root_ + "/folder").c_str(), 0755);
    EXPECT_EQ(ReadTextFileAsUtf8(Path("missing.md")), "");
    EXPECT_EQ(ReadTextFileAsUtf8(Path("folder")), "");
    EXPECT_EQ(ReadTextFileAsUtf8(u""), "");
    Write("real.md", "text");
    std::u16string withZero = Path("real.md") + u'\0' + u"x";
    EXPECT_EQ(ReadTextFileAsUtf8(withZero), "");
    // Backslashes of Windows-style paths still find the file.
    std::u16string backslashed = Path("real.md");
    // Every separator is turned into a backslash, including those of the /tmp root.
    for (char16_t& c : backslashed) {
        if (c == u'/') c = u'\\';
    }
    EXPECT_EQ(ReadTextFileAsUtf8(backslashed), "text");
}

// Bytes 1 to 255 must give exactly 255 UTF-16 units with no U+FFFD among them, so every byte gets
// a character; the rows show bytes that Windows-1252 leaves undefined kept as the control
// character of the same value.
TEST(EightBitToUtf8, DecodesEveryByteAsWindows1252) {
    std::string all;
    // Starts at 1, so byte 0 is left out of the count check.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string text = EightBitToUtf8(all);
    EXPECT_EQ(Utf8ToUtf16(text).size(), 255u);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD";
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80\x93q\x94\x9F", "\xE2\x82\xAC\xE2\x80\x9Cq\xE2\x80\x9D\xC5\xB8"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EightBitToUtf8(c.bytes), c.utf8) << c.bytes;
}

// Each unpaired surrogate becomes one U+FFFD, and a high surrogate followed by a valid pair is
// replaced alone, keeping the pair; unlike the file reader, the text is never ended early.
TEST(Utf16ToUtf8, ConvertsAndReplacesUnpairedSurrogates) {
    const std::string fffd = Bytes({0xEF, 0xBF, 0xBD});
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"", ""},
        {u"abc", "abc"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {u"\u00E9\u20AC\uFFFF", Bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF})},
        {u"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {u"\U0010FFFF", Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {std::u16string{0xD83D}, fffd},
        {std::u16string{0xDE00, u'x'}, fffd + "x"},
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, fffd + Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {std::u16string{u'a', 0xD83D, u'b'}, "a" + fffd + "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.first), c.second) << c.second;
}

// A cut but otherwise valid sequence prefix gives one U+FFFD, while each byte gives one where the
// second byte is already out of range for its lead (overlong, surrogate, beyond U+10FFFF). In the
// last row a lead interrupted by a new lead costs one replacement, and the new sequence still
// decodes.
TEST(Utf8ToUtf16, ConvertsAndReplacesEachMaximalInvalidPart) {
    const char16_t r = 0xFFFD;
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"", u""},
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {Bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), u"\u00E9\u20AC"},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
        {Bytes({0x80}), std::u16string{r}},
        {Bytes({0xC3}), std::u16string{r}},
        {Bytes({0xC3, 'a'}), std::u16string{r, u'a'}},
        {Bytes({0xE2, 0x82}), std::u16string{r}},  // one for the cut sequence
        {Bytes({0xE2, 0x82, 'a'}), std::u16string{r, u'a'}},
        {Bytes({0xF0, 0x9F, 0x98}), std::u16string{r}},
        {Bytes({0xC0, 0xAF}), std::u16string{r, r}},                    // overlong
        {Bytes({0xE0, 0x80, 0xAF}), std::u16string{r, r, r}},           // overlong
        {Bytes({0xED, 0xA0, 0x80}), std::u16string{r, r, r}},           // surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), std::u16string{r, r, r, r}},  // beyond U+10FFFF
        {Bytes({0xF5, 0xFF, 'x'}), std::u16string{r, r, u'x'}},
        {Bytes({0xE2, 0xC3, 0xA9}), std::u16string{r, 0xE9}},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.first), c.second) << c.first;
}

TEST(Utf8ToUtf16, LongTextsConvertLikeTheirShortPieces) {
    // Runs of ASCII of every length between sequences and stray bytes; the
    // same text converted in short pieces (cut before a byte that is not a
    // continuation byte) gives the same units.
    const std::vector<std::string> pieces = {
        Bytes({0xC3, 0xA9}), Bytes({0xE2, 0x82, 0xAC}), Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xFF}),
        Bytes({0x80}),       Bytes({0xE2, 0x82}),       Bytes({0xED, 0xA0, 0x80}),
    };
    // A fixed seed; 300 texts of at least 400 bytes each.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        while (text.size() < 400) {
            // A run of 0 to 39 copies of one random lowercase letter comes before each piece, so
            // ASCII runs of many short lengths sit in front of multi-byte and stray bytes.
            text += std::string(random() % 40, static_cast<char>('a' + random() % 26));
            text += pieces[random() % pieces.size()];
        }
        std::u16string byPieces;
        std::size_t from = 0;
        for (std::size_t at = 1; at <= text.size(); ++at) {
            // A piece ends at the end of the text, or once it holds at least 8 bytes and the next
            // byte is not a continuation byte (top bits 10); a cut never falls before a
            // continuation byte, so both conversions see the same byte groups.
            if (at == text.size() || (at - from >= 8 && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)) {
                byPieces += Utf8ToUtf16(text.substr(from, at - from));
                from = at;
            }
        }
        ASSERT_TRUE(Utf8ToUtf16(text) == byPieces) << testing::PrintToString(text);
    }
}

// Builds every scalar value in order, skipping the surrogate range and writing values above U+FFFF
// as pairs; for U+1F600: 0x1F600 - 0x10000 = 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00 +
// 0x200 = 0xDE00.
TEST(Utf8ToUtf16, RoundTripsEveryScalarValue) {
    std::u16string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            all += static_cast<char16_t>(c);
        } else {
            all += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            all += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    // All 1112064 scalar values must survive the trip to UTF-8 and back unchanged.
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

}  // namespace
}  // namespace quillon
