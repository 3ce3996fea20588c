// Writing and removing files and folders through the file layer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "UnicodeText.h"

namespace quillon {
namespace {

class FileWritingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in the string's own buffer, so after the assert the pattern
        // names the created folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-write-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps teardown from throwing when removal fails.
        std::filesystem::remove_all(root_, ignored);
    }
    std::u16string Path(const std::string& relative) const {
        const std::string path = (root_ / relative).string();
        // Converted from UTF-8, so a non-ASCII name such as "café" reaches the file layer as its
        // real UTF-16.
        return ConvertUtf8ToUtf16(path.data(), path.size());
    }
    std::string Content(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path root_;
};

TEST_F(FileWritingTest, WritesReplacesAndRemovesFiles) {
    // Twelve bytes: a UTF-8 byte order mark, markup and a NUL, all of which must be written as
    // given.
    const std::string bytes("\xEF\xBB\xBF<p>\0x</p>", 12);
    ASSERT_TRUE(WriteWholeFile(Path("page.html"), bytes));
    EXPECT_EQ(Content("page.html"), bytes);
    // A shorter write must replace the file, not leave the old tail behind.
    ASSERT_TRUE(WriteWholeFile(Path("page.html"), "short"));
    EXPECT_EQ(Content("page.html"), "short");
    ASSERT_TRUE(WriteWholeFile(Path("empty.html"), ""));
    EXPECT_TRUE(std::filesystem::exists(root_ / "empty.html"));

    EXPECT_TRUE(RemoveFile(Path("page.html")));
    EXPECT_FALSE(std::filesystem::exists(root_ / "page.html"));
    // Removing a file that is already gone fails.
    EXPECT_FALSE(RemoveFile(Path("page.html")));
    EXPECT_FALSE(WriteWholeFile(Path("no-folder/page.html"), "x"));
    // An embedded NUL makes the name unusable, so the write fails.
    EXPECT_FALSE(WriteWholeFile(Path("bad") + u'\0' + u"name", "x"));
}

TEST_F(FileWritingTest, MakesAndRemovesOnlyEmptyFolders) {
    EXPECT_TRUE(MakeFolder(Path("pages")));
    // MakeFolder succeeds on an existing folder, but not where a file has the name or the parent
    // folder is missing.
    EXPECT_TRUE(MakeFolder(Path("pages")));  // already there
    EXPECT_FALSE(MakeFolder(Path("missing/pages")));
    ASSERT_TRUE(WriteWholeFile(Path("file"), "x"));
    EXPECT_FALSE(MakeFolder(Path("file")));  // a file is in the way

    ASSERT_TRUE(WriteWholeFile(Path("pages/1.html"), "x"));
    // RemoveEmptyFolder refuses a folder that still holds a file.
    EXPECT_FALSE(RemoveEmptyFolder(Path("pages")));
    EXPECT_TRUE(RemoveFile(Path("pages/1.html")));
    EXPECT_TRUE(RemoveEmptyFolder(Path("pages")));
    EXPECT_FALSE(std::filesystem::exists(root_ / "pages"));
    EXPECT_FALSE(RemoveEmptyFolder(u""));
}

TEST_F(FileWritingTest, ListsWhatAFolderHolds) {
    ASSERT_TRUE(MakeFolder(Path("list")));
    EXPECT_TRUE(ListFolder(Path("list")).empty());
    ASSERT_TRUE(MakeFolder(Path("list/inner")));
    ASSERT_TRUE(WriteWholeFile(Path("list/1.html"), "x"));
    ASSERT_TRUE(WriteWholeFile(Path("list/caf\u00E9.txt"), "x"));
    std::vector<std::u16string> names = ListFolder(Path("list"));
    // Sorted so the check does not depend on listing order. The names come without "." or "..",
    // and without the folder prefix.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"1.html", u"caf\u00E9.txt", u"inner"}));
    EXPECT_TRUE(ListFolder(Path("missing")).empty());
    // A file, like a missing path, lists as empty.
    EXPECT_TRUE(ListFolder(Path("list/1.html")).empty());
}

TEST(TemporaryFolderTest, IsAnExistingFolderWithoutTrailingSeparator) {
    const std::u16string folder = TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    // The folder has no trailing "/", and TestPath must report it as existing.
    EXPECT_NE(folder.back(), u'/');
    EXPECT_EQ(TestPath(folder), PathState::Exists);
}

}  // namespace
}  // namespace quillon
