// The settings store: path rules, the host's record, seeding and loading,
// the extension lists and the detect string.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "SettingsStore.h"

namespace quillon {
namespace {

// Widens each byte to one UTF-16 unit, which keeps text unchanged only for ASCII, as the temporary
// paths and literals here are.
std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Binary mode, so CR LF and every other byte compare exactly as stored.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Binary mode keeps "\r\n" as written instead of translating it.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// stat succeeds for files and folders alike, so this reports any entry at the path.
bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A record whose path field holds `path` (cut or left without a zero byte
// when it does not fit).
std::vector<unsigned char> MakeRecord(const std::string& path) {
    std::vector<unsigned char> record(kHostDefaultsSize, 0);
    // Bytes 0 and 1 hold the record size little-endian: the cast keeps only 272's low byte 0x10,
    // and byte 1 supplies the 0x01, giving 0x0110 = 272.
    record[0] = static_cast<unsigned char>(kHostDefaultsSize);
    record[1] = 1;
    // At most 260 bytes are copied. A shorter path is ended by the zero fill, a 260-byte path has
    // no zero byte, and a longer one is cut.
    std::memcpy(record.data() + kHostDefaultsPathOffset, path.data(), std::min(path.size(), kHostDefaultsPathSize));
    return record;
}

// Each test starts from a store as the module load leaves it.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillon-store-XXXXXX";
        // mkdtemp fills in the XXXXXX inside the local array and returns it, so root_ must copy it
        // before the array goes out of scope.
        root_ = mkdtemp(pattern);
        mkdir(Path("plugin").c_str(), 0755);
        mkdir(Path("host").c_str(), 0755);
        // The plug-in folder ends in a separator, and JoinPath adds none after one, so the seed is
        // looked for at "<root>/plugin/quillon.ini".
        SetPluginFolder(U16(Path("plugin/")));
        // The store is one process-wide instance, so without this reset a record or a loaded file
        // from an earlier test would leak into this one.
        TheSettingsStore().hostDefaults.fill(0);
        TheSettingsStore().file.Clear();
    }
    void TearDown() override {
        // The tree is removed before the store is reset; the reset undoes whatever the test
        // loaded.
        std::system(("rm -rf '" + root_ + "'").c_str());
        SetPluginFolder(u"");
        TheSettingsStore().hostDefaults.fill(0);
        TheSettingsStore().file.Clear();
    }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    // Only the folder of the given path matters: the store replaces its file name with
    // "quillon.ini".
    void Apply(const std::string& hostIni) { ApplyHostDefaults(MakeRecord(hostIni).data()); }
    // GetSection and GetValue trim and fold the names, so tests may ask in any case.
    std::string Value(const std::string& section, const std::string& key) const {
        return TheSettingsStore().file.GetSection(section).GetValue(key);
    }

    std::string root_;
};

TEST(PathRules, FolderJoinAndFileName) {
    struct Case {
        std::string path;
        std::string folder;
        std::string fileName;
    };
    // A run of separators before the name is dropped as a whole ("C:\\dir\\/"). A root keeps its
    // separator ("C:\\", "\\"), so the folder is still that root.
    const std::vector<Case> cases = {
        {"C:\\Users\\me\\app\\host.ini", "C:\\Users\\me\\app", "host.ini"},
        {"C:\\host.ini", "C:\\", "host.ini"},
        {"C:\\\\dir\\\\/host.ini", "C:\\\\dir", "host.ini"},
        {"C:host.ini", "C:", "host.ini"},
        {"host.ini", "", "host.ini"},
        {"\\host.ini", "\\", "host.ini"},
        {"\\\\server\\share\\host.ini", "\\\\server\\share", "host.ini"},
        {"/home/me/host.ini", "/home/me", "host.ini"},
        {"C:\\dir\\", "C:\\dir", ""},
        {"C:\\", "C:\\", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOfPath(U16(c.path)), U16(c.folder)) << c.path;
        EXPECT_EQ(FileNameOfPath(U16(c.path)), U16(c.fileName)) << c.path;
    }

    // A separator is added only when the folder does not already end in one or in a drive colon.
    // "CC:" is not a drive, so it gets a backslash, while "C:" yields the drive-relative
    // "C:quillon.ini".
    const std::vector<std::vector<std::string>> joins = {
        {"C:\\Users\\me\\app", "quillon.ini", "C:\\Users\\me\\app\\quillon.ini"},
        {"C:\\", "quillon.ini", "C:\\quillon.ini"},
        {"C:", "quillon.ini", "C:quillon.ini"},
        {"/tmp/", "quillon.ini", "/tmp/quillon.ini"},
        {"", "quillon.ini", "quillon.ini"},
        {"CC:", "x", "CC:\\x"},
    };
    for (const auto& j : joins) EXPECT_EQ(JoinPath(U16(j[0]), U16(j[1])), U16(j[2])) << j[0];
}

TEST_F(SettingsStoreTest, SettingsPathFollowsTheRecord) {
    // Before any record the path field is all zero, so its length is 0 and both results are empty.
    EXPECT_EQ(DefaultSettingsFolder(), u"");
    EXPECT_EQ(SettingsPath(), u"");

    const std::vector<std::vector<std::string>> cases = {
        {"C:\\Users\\me\\app\\host.ini", "C:\\Users\\me\\app", "C:\\Users\\me\\app\\quillon.ini"},
        {"D:\\host.ini", "D:\\", "D:\\quillon.ini"},
        {"host.ini", "", "quillon.ini"},
    };
    for (const auto& c : cases) {
        auto record = MakeRecord(c[0]);
        // Copying straight into the store tests path derivation alone, with no seeding or loading.
        std::memcpy(TheSettingsStore().hostDefaults.data(), record.data(), record.size());
        EXPECT_EQ(DefaultSettingsFolder(), U16(c[1])) << c[0];
        EXPECT_EQ(SettingsPath(), U16(c[2])) << c[0];
    }

    // A path field without a zero byte is read to its 260th byte and no further.
    std::string full = "C:\\" + std::string(kHostDefaultsPathSize - 3 - 4, 'd') + "\\abc";
    ASSERT_EQ(full.size(), kHostDefaultsPathSize);
    auto record = MakeRecord(full);
    ASSERT_EQ(std::memchr(record.data() + kHostDefaultsPathOffset, 0, kHostDefaultsPathSize), nullptr);
    std::memcpy(TheSettingsStore().hostDefaults.data(), record.data(), record.size());
    // Decoding stops at byte 260, so "abc" is read as the file name and replaced. The expected
    // path drops those three characters and appends "quillon.ini".
    EXPECT_EQ(SettingsPath(), U16(full.substr(0, full.size() - 3) + "quillon.ini"));
}

TEST_F(SettingsStoreTest, SeedsAMissingSettingsFileAndLoadsIt) {
    // The seed exists only in the plug-in folder; the host folder starts with no settings file.
    const std::string seed = "[Extensions]\nMarkdown=md,markdown\n";
    WriteFile(Path("plugin/quillon.ini"), seed);
    Apply(Path("host/host.ini"));
    EXPECT_EQ(ReadFile(Path("host/quillon.ini")), seed);
    // Lower-case names still find "[Extensions]" and "Markdown" because lookups normalise names.
    EXPECT_EQ(Value("extensions", "markdown"), "md,markdown");
    // All 272 bytes of the record are kept as given, not just the path.
    EXPECT_EQ(std::memcmp(TheSettingsStore().hostDefaults.data(), MakeRecord(Path("host/host.ini")).data(),
                          kHostDefaultsSize),
              0);
}

TEST_F(SettingsStoreTest, LeavesAnExistingSettingsFileUntouched) {
    WriteFile(Path("plugin/quillon.ini"), "[Extensions]\nHTML=seed\n");
    const std::string own = "[Extensions]\r\nHTML=own\r\n";
    WriteFile(Path("host/quillon.ini"), own);
    // The timestamp taken before the call shows that an existing file is neither copied over nor
    // rewritten.
    struct stat before {};
    stat(Path("host/quillon.ini").c_str(), &before);

    Apply(Path("host/host.ini"));
    // The file's own CR LF content is what gets loaded; the seed's value never appears.
    EXPECT_EQ(Value("Extensions", "HTML"), "own");
    EXPECT_EQ(ReadFile(Path("host/quillon.ini")), own);
    struct stat after {};
    stat(Path("host/quillon.ini").c_str(), &after);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(SettingsStoreTest, FailuresLeaveTheStoreEmpty) {
    WriteFile(Path("plugin/quillon.ini"), "[Extensions]\nHTML=seed\n");

    // Something loaded first, so that each failure must also clear it.
    struct Case {
        std::string name;
        std::string hostIni;
        // A path that the failing call must not create, since the seed copy creates no missing
        // folder.
        std::string mustNotExist;
    };
    mkdir(Path("folder").c_str(), 0755);
    // Something named quillon.ini is present, so no seed is copied, yet Load cannot open a folder.
    mkdir(Path("folder/quillon.ini").c_str(), 0755);
    const std::vector<Case> cases = {
        {"a folder named quillon.ini", Path("folder/host.ini"), ""},
        {"a settings folder that does not exist", Path("nowhere/host.ini"), Path("nowhere")},
        {"an empty path field", "", ""},
    };
    for (const auto& c : cases) {
        // The first round copies the seed into host/; later rounds just reload it, so each case
        // starts with a non-empty store.
        Apply(Path("host/host.ini"));
        ASSERT_EQ(Value("extensions", "html"), "seed");
        Apply(c.hostIni);
        EXPECT_TRUE(TheSettingsStore().file.Sections().empty()) << c.name;
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(Exists(c.mustNotExist)) << c.name;
        }
    }
    struct stat info {};
    // The folder case left the folder in place rather than replacing it with the seed.
    ASSERT_EQ(stat(Path("folder/quillon.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // Neither settings file nor seed: nothing is created, nothing loaded.
    std::remove(Path("plugin/quillon.ini").c_str());
    mkdir(Path("bare").c_str(), 0755);
    // The bare folder exists but holds no settings file, and the seed copy fails without effect.
    Apply(Path("bare/host.ini"));
    EXPECT_TRUE(TheSettingsStore().file.Sections().empty());
    EXPECT_FALSE(Exists(Path("bare/quillon.ini")));
}

TEST_F(SettingsStoreTest, EachCallReplacesWhatTheLastOneLoaded) {
    mkdir(Path("second").c_str(), 0755);
    WriteFile(Path("host/quillon.ini"), "[Only]\nfirst=1\n[Shared]\nk=a\n");
    WriteFile(Path("second/quillon.ini"), "[Shared]\nk=b\n");
    Apply(Path("host/host.ini"));
    EXPECT_EQ(Value("only", "first"), "1");
    Apply(Path("second/host.ini"));
    // The store is cleared before each load, so sections from the first file vanish instead of
    // being merged in.
    EXPECT_EQ(Value("only", "first"), "");
    EXPECT_EQ(Value("shared", "k"), "b");
    EXPECT_EQ(TheSettingsStore().file.Sections().size(), 1u);

    // A null record is no record: nothing changes.
    ApplyHostDefaults(nullptr);
    EXPECT_EQ(Value("shared", "k"), "b");
    // The stored record is unchanged too: the folder still comes from the second call.
    EXPECT_EQ(DefaultSettingsFolder(), U16(Path("second")));
}

TEST_F(SettingsStoreTest, ExtensionListsDecideTheKind) {
    // The key case is "AsciiDoc=,adoc,,x". A leading or doubled comma yields an empty entry, which
    // matches ".". A trailing comma yields none, because the scan ends once start reaches the
    // list's end, so "." is listed under AsciiDoc but not under Markdown.
    WriteFile(Path("host/quillon.ini"),
              "[Extensions]\n"
              "HTML=html,HTM,.xht\n"
              "Markdown=md, markdown,MD,\n"
              "AsciiDoc=,adoc,,x\n"
              "Both=html\n"
              "High=\xC3\xA4\n");
    Apply(Path("host/host.ini"));
    struct Case {
        std::u16string extension;
        std::string list;
        bool listed;
    };
    // An entry that already has a dot needs a second one ("..xht"). Inner spaces are kept (".
    // markdown"). An extension without its dot never matches, and the two-byte entry matches only
    // two units, not the single unit ä.
    const std::vector<Case> cases = {
        {u".html", "HTML", true},          {u".HTML", "html", true},     {u".Htm", "HTML", true},
        {u".htm", "Markdown", false},      {u"..xht", "HTML", true},     {u".xht", "HTML", false},
        {u".md", "Markdown", true},        {u".Md", "Markdown", true},   {u".mdx", "Markdown", false},
        {u".m", "Markdown", false},        {u"md", "Markdown", false},   {u". markdown", "Markdown", true},
        {u".markdown", "Markdown", false}, {u".", "Markdown", false},    {u".", "AsciiDoc", true},
        {u"", "AsciiDoc", false},          {u".adoc", "asciidoc", true}, {u".x", "AsciiDoc", true},
        {u".html", "Both", true},          {u".html", "Absent", false},  {u".\u00E4", "High", false},
        {u".\u00C3\u00A4", "High", true},  // each byte of an entry is one unit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsExtensionListed(c.extension, c.list), c.listed)
            << std::string(c.extension.begin(), c.extension.end()) << " in " << c.list;
    }
}

// The three lists are joined with commas before splitting. An empty list therefore still gives an
// EXT="" item, and entries are copied unescaped, quotes and pipes included.
TEST_F(SettingsStoreTest, DetectStringCarriesEveryEntry) {
    struct Case {
        std::string settings;
        std::string rule;
    };
    const std::vector<Case> cases = {
        {"", "EXT=\"\"|EXT=\"\"|EXT=\"\""},
        {"[Extensions]\nHTML=html,htm\nMarkdown=md,markdown\nAsciiDoc=adoc\n",
         "EXT=\"html\"|EXT=\"htm\"|EXT=\"md\"|EXT=\"markdown\"|EXT=\"adoc\""},
        {"[extensions]\nasciidoc=adoc\n", "EXT=\"\"|EXT=\"\"|EXT=\"adoc\""},
        {"[Extensions]\nMarkdown=MD,.md, markdown,\n",
         "EXT=\"\"|EXT=\"MD\"|EXT=\".md\"|EXT=\" markdown\"|EXT=\"\"|EXT=\"\""},
        {"[Extensions]\nHTML=\xC3\xA4|\"x\n", "EXT=\"\xC3\xA4|\"x\"|EXT=\"\"|EXT=\"\""},
    };
    for (const auto& c : cases) {
        WriteFile(Path("host/quillon.ini"), c.settings);
        // Each Apply reloads the rewritten file, clearing the previous one, so the cases do not
        // affect each other.
        Apply(Path("host/host.ini"));
        EXPECT_EQ(BuildDetectString(), c.rule) << c.settings;
    }
}

TEST_F(SettingsStoreTest, DetectStringIsDeliveredWholeOrEmpty) {
    WriteFile(Path("host/quillon.ini"), "[Extensions]\nHTML=html,htm\nMarkdown=md,markdown\nAsciiDoc=adoc\n");
    Apply(Path("host/host.ini"));
    const std::string rule = "EXT=\"html\"|EXT=\"htm\"|EXT=\"md\"|EXT=\"markdown\"|EXT=\"adoc\"";
    // 55 characters plus the zero byte need a buffer of at least 56.
    ASSERT_EQ(rule.size(), 55u);

    struct Case {
        int size;
        std::string expected;  // what the buffer starts with afterwards
        std::size_t written;   // bytes the call may change
    };
    // A size of 55 is one byte short, so only an empty string is written. A size of zero or less
    // leaves the buffer untouched.
    const std::vector<Case> cases = {
        {100, rule, 56}, {56, rule, 56}, {55, "", 1}, {1, "", 1}, {0, "#", 0}, {-5, "#", 0},
    };
    for (const auto& c : cases) {
        // The '#' fill reveals any byte the call writes beyond what it may change.
        std::vector<char> buffer(128, '#');
        CopyDetectString(buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected) << c.size;
        if (c.written > 0) {
            // The last byte the call may change must be the terminator.
            EXPECT_EQ(buffer[c.written - 1], '\0') << c.size;
        }
        for (std::size_t i = c.written; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << c.size << " at " << i;
    }
    CopyDetectString(nullptr, 100);  // must simply return
}

}  // namespace
}  // namespace quillon
