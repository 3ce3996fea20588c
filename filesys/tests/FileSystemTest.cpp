// The POSIX side of the file-system layer, which the settings and page code
// run on in the native build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileSystem.h"

namespace quillon {
namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the array and the returned pointer both name
        // the new folder.
        char pattern[] = "/tmp/quillon-files-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    // Removes the whole tree through the shell, with the root quoted as one argument.
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
    std::string Native(const std::string& name) const { return root_ + "/" + name; }
    // Widens each byte to one unit, which matches UTF-8 only for ASCII. Every name used in these
    // tests is ASCII.
    std::u16string Path(const std::string& name) const {
        std::string path = Native(name);
        return std::u16string(path.begin(), path.end());
    }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(Native(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool Exists(const std::string& name) const {
        struct stat info {};
        // lstat does not follow a final link, so a dangling link counts as existing.
        return lstat(Native(name).c_str(), &info) == 0;
    }
    std::string root_;
};

TEST_F(FileSystemTest, TestPathTellsMissingFromUnknown) {
    Write("file.ini", "x");
    mkdir(Native("folder").c_str(), 0755);
    // Creates a link that names itself. Resolving it fails with a loop, which TestPath must report
    // as Unknown rather than Missing.
    symlink(Native("loop").c_str(), Native("loop").c_str());
    struct Case {
        std::u16string path;
        PathState state;
    };
    const std::vector<Case> cases = {
        {Path("file.ini"), PathState::Exists},
        {Path("folder"), PathState::Exists},
        {Path("missing.ini"), PathState::Missing},
        {Path("nowhere/missing.ini"), PathState::Missing},
        {Path("file.ini/below.ini"), PathState::Missing},    // a file where a folder should be
        {Path(std::string(5000, 'n')), PathState::Missing},  // not a valid name
        {Path("file.ini") + u'\0' + u"x", PathState::Missing},
        {u"", PathState::Missing},
        {Path("loop"), PathState::Unknown},  // neither there nor missing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestPath(c.path), c.state) << std::string(c.path.begin(), c.path.end()).substr(0, 80);
    }
}

TEST_F(FileSystemTest, CopyNeverOverwritesAndLeavesNoPartialFile) {
    // Nine bytes holding a NUL and a CRLF, so the copy must be byte-exact.
    const std::string seed("[s]\0k=v\r\n", 9);
    Write("seed.ini", seed);
    Write("taken.ini", "mine");
    mkdir(Native("folder").c_str(), 0755);

    EXPECT_TRUE(CopyFileNoOverwrite(Path("seed.ini"), Path("copy.ini")));
    EXPECT_EQ(Read("copy.ini"), seed);

    struct Case {
        std::string from;
        std::string to;
    };
    // The refused cases are an existing target, the copy just made, a folder as target, a missing
    // source, a folder as source, and a target whose parent folder is missing.
    const std::vector<Case> refused = {
        {"seed.ini", "taken.ini"},    {"seed.ini", "copy.ini"}, {"seed.ini", "folder"},
        {"missing.ini", "fresh.ini"}, {"folder", "fresh.ini"},  {"seed.ini", "nowhere/fresh.ini"},
    };
    for (const auto& c : refused) EXPECT_FALSE(CopyFileNoOverwrite(Path(c.from), Path(c.to))) << c.from << " " << c.to;
    // After the refusals nothing has changed and nothing is left behind, not even the missing
    // parent folder.
    EXPECT_EQ(Read("taken.ini"), "mine");
    EXPECT_EQ(Read("copy.ini"), seed);
    EXPECT_FALSE(Exists("fresh.ini"));
    EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(FileSystemTest, ReadWholeFileTakesRawBytes) {
    std::string bytes;
    // Every byte value plus CRLF pairs, so the read must keep bytes and line ends untranslated and
    // must replace the stale content.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "\r\n\r\n";
    Write("raw.bin", bytes);
    std::string content = "stale";
    EXPECT_TRUE(ReadWholeFile(Path("raw.bin"), content));
    EXPECT_EQ(content, bytes);

    // Windows-style separators find the same file.
    std::u16string backslashed = Path("raw.bin");
    // On POSIX the file layer must treat these backslashes as "/" for the read to succeed.
    for (char16_t& c : backslashed) {
        if (c == u'/') c = u'\\';
    }
    EXPECT_TRUE(ReadWholeFile(backslashed, content));
    EXPECT_EQ(content, bytes);

    // Large enough for the huge-page reservation.
    std::string large(5 * 1024 * 1024 + 3, 'q');
    // A NUL inside the data shows the size is not taken from a terminated string.
    large[12345] = '\0';
    Write("large.bin", large);
    EXPECT_TRUE(ReadWholeFile(Path("large.bin"), content));
    EXPECT_EQ(content, large);

    mkdir(Native("folder").c_str(), 0755);
    // A missing file, a folder, a trailing NUL and an empty path all fail and leave the content
    // empty.
    for (const auto& path : {Path("missing"), Path("folder"), Path("raw.bin") + u'\0', std::u16string()}) {
        content = "stale";
        EXPECT_FALSE(ReadWholeFile(path, content));
        EXPECT_EQ(content, "");
    }
}

TEST_F(FileSystemTest, ReadWholeFileReplacesTheContentWithTheWholeFile) {
    // Several megabytes of varied bytes, of an odd length.
    std::string large(3 * 1024 * 1024 + 5, '\0');
    // (i * 7919) >> 5 varies the bytes so that a misplaced block would not compare equal. For
    // example, i = 1 gives 7919 >> 5 = 247.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919) >> 5);
    Write("pieces.bin", large);
    std::string content = "stale";
    EXPECT_TRUE(ReadWholeFile(Path("pieces.bin"), content));
    EXPECT_EQ(content, large);

    // Smaller files follow larger ones, so the content must shrink to each new file, down to
    // empty.
    Write("small.bin", "abc");
    EXPECT_TRUE(ReadWholeFile(Path("small.bin"), content));
    EXPECT_EQ(content, "abc");
    Write("empty.bin", "");
    EXPECT_TRUE(ReadWholeFile(Path("empty.bin"), content));
    EXPECT_EQ(content, "");
    content = "stale";
    EXPECT_FALSE(ReadWholeFile(Path("missing"), content));
    EXPECT_EQ(content, "");
}

TEST(FileSystemText, DecodesPathBytesAsUtf8) {
    // "\xC3\xBC" is the UTF-8 form of U+00FC, so decoding gives one unit. Backslashes pass
    // unchanged.
    EXPECT_EQ(DecodeFileSystemText("C:\\Users\\J\xC3\xBCrgen\\host.ini"), u"C:\\Users\\J\u00FCrgen\\host.ini");
    EXPECT_EQ(DecodeFileSystemText(""), u"");
}

}  // namespace
}  // namespace quillon
