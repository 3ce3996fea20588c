// The settings reader: line grammar, file parsing and lookups.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Settings.h"

namespace quillon {
namespace {

// The whole file as (section, key, value) lines for comparison, in order.
std::vector<std::string> Dump(const SettingsFile& file) {
    // Sections and entries are listed in the order the file keeps them, so merges, overwrites and
    // placement can all be checked.
    std::vector<std::string> lines;
    for (const auto& section : file.Sections()) {
        lines.push_back("[" + section.first + "]");
        for (const auto& entry : section.second.Entries()) lines.push_back(entry.first + "=" + entry.second);
    }
    return lines;
}

// ASCII text as UTF-16 bytes behind the given mark.
std::string AsciiAsUtf16(const std::string& mark, const std::string& ascii, bool bigEndian) {
    // Each ASCII byte is paired with a zero byte, after it for little-endian and before it for
    // big-endian; the mark bytes go first unchanged.
    std::string bytes = mark;
    for (char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// A fresh file for each call, so no content carries over between cases.
std::vector<std::string> DumpOfContent(const std::string& content) {
    SettingsFile file;
    file.Parse(content);
    return Dump(file);
}

// Only A–Z are folded. "@[`{" sit just outside the letter ranges and stay as they are, as do bytes
// from 0x80 up. Tabs inside a name are kept, and only the ends are trimmed.
TEST(NormaliseName, TrimsAndFoldsAsciiLettersOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  MarkDown \t", "markdown"}, {"\v\f\r\nCSS\n", "css"},
        {"A b\tC", "a b\tc"},          {"\xC3\x84x", "\xC3\x84x"},  // bytes from 0x80 up stay
        {"[@Z_`{]", "[@z_`{]"},        {" \t ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseName(c.first), c.second) << c.first;
}

TEST(ParseSettingsLine, ClassifiesEveryKindOfLine) {
    using K = SettingsLineKind;
    struct Case {
        std::string line;
        K kind;
        std::string first;
        std::string second;
    };
    // For a line that starts with "[", everything from ";" on is cut before the line is parsed:
    // "[a;b]=c" becomes "[a" and is unrecognised. Other lines keep ";" inside their values. Text
    // after the last "]" of a header is ignored. A backslash escapes "=" in keys only. "#" starts
    // no comment.
    const std::vector<Case> cases = {
        {"", K::Empty, "", ""},
        {" \t\f\v", K::Empty, "", ""},
        {"; note", K::Comment, "", ""},
        {"  ; note", K::Comment, "", ""},
        {";a=b", K::Comment, "", ""},
        {"[ Markdown ]", K::Section, "Markdown", ""},
        {"[a] ; note", K::Section, "a", ""},
        {"[a] b=1", K::Section, "a", ""},
        {"[a]b]", K::Section, "a]b", ""},
        {"[]", K::Section, "", ""},
        {"[  ]", K::Section, "", ""},
        {"[a;b]", K::Unrecognised, "", ""},
        {"[a;b]=c", K::Unrecognised, "", ""},  // cut before ";" first
        {"[a=1", K::KeyValue, "[a", "1"},
        {"[a=1 ; x]", K::KeyValue, "[a", "1"},  // cut at ";" leaves no "]"
        {"key = value ; note", K::KeyValue, "key", "value ; note"},
        {"key = a=b", K::KeyValue, "key", "a=b"},
        {"key =", K::KeyValue, "key", ""},
        {"=x", K::KeyValue, "", "x"},
        {"=", K::KeyValue, "", ""},
        {"a\\=b = c", K::KeyValue, "a=b", "c"},
        {"k = x\\=y", K::KeyValue, "k", "x\\=y"},
        {"a\\\\=b", K::Unrecognised, "", ""},  // the second backslash pairs with "="
        {"a\\\\=b=c", K::KeyValue, "a\\=b", "c"},
        {"\\=\\==v", K::KeyValue, "==", "v"},
        {"\\=", K::Unrecognised, "", ""},
        {"#k=1", K::KeyValue, "#k", "1"},
        {"# note", K::Unrecognised, "", ""},
        {"  CSS  =  \"dark.css\"  ", K::KeyValue, "CSS", "\"dark.css\""},
        {"plain words", K::Unrecognised, "", ""},
    };
    for (const auto& c : cases) {
        SettingsLine parsed = ParseSettingsLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        EXPECT_EQ(parsed.first, c.first) << c.line;
        EXPECT_EQ(parsed.second, c.second) << c.line;
    }
}

TEST(SettingsFileParse, BuildsSectionsInOrder) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::string> dump;
    };
    // A repeated header reopens the section at its first place, and a later value replaces an
    // earlier one. A lone CR is dropped rather than ending a line. For UTF-16, dropping the zero
    // bytes brings the ASCII back, but the mark spoils the first header, so the keys under it fall
    // before any section and are dropped.
    const std::vector<Case> cases = {
        {"names normalised", "[ Markdown ]\nCSS=a\n[markdown]\n css =b\n[MARKDOWN]\nCss=c\n", {"[markdown]", "css=c"}},
        {"repeated header merges and keeps its place",
         "[a]\nx=1\n[b]\ny=2\n[A]\nz=3\nx=4\n",
         {"[a]", "x=4", "z=3", "[b]", "y=2"}},
        {"keys before any header dropped", "a=1\n[s]\nb=2\n", {"[s]", "b=2"}},
        {"bad header does not end a section", "[s]\na=1\n[x;y]\nb=2\n", {"[s]", "a=1", "b=2"}},
        {"header without keys still makes a section", "[empty]\n[]\n", {"[empty]", "[]"}},
        {"no line feed at all", "[s]", {"[s]"}},
        {"last line without line feed", "[s]\nk=v", {"[s]", "k=v"}},
        {"CR LF line ends", "[s]\r\nk=v\r\n", {"[s]", "k=v"}},
        {"lone CR joins lines", "[s]\na=1\rb=2\n", {"[s]", "a=1b=2"}},
        {"zero bytes dropped everywhere", std::string("[s\0e]\nk\0ey=v\0al\n", 16), {"[se]", "key=val"}},
        {"UTF-8 mark skipped", "\xEF\xBB\xBF[s]\nk=v\n", {"[s]", "k=v"}},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
        {"a mark further on is content", "[s]\n\xEF\xBB\xBFk=v\n", {"[s]", "\xEF\xBB\xBFk=v"}},
        {"UTF-16 is read as bytes: the mark spoils the first line only",
         AsciiAsUtf16("\xFF\xFE", "[s]\nk=v\n[t]\r\nk=v\n", false),
         {"[t]", "k=v"}},
        {"big-endian UTF-16 the same", AsciiAsUtf16("\xFE\xFF", ";\n[t]\nk=v", true), {"[t]", "k=v"}},
        {"letters outside A-Z keep their case",
         "[s]\n\xC3\x84=big\n\xC3\xA4=small\n",
         {"[s]", "\xC3\x84=big", "\xC3\xA4=small"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DumpOfContent(c.content), c.dump) << c.name;
}

TEST(SettingsFileParse, HugeLinesAndBinaryContentParseWithoutHarm) {
    // 10 MiB of value on one line, followed by a line that must still be read.
    std::string longValue(10 * 1024 * 1024, 'x');
    SettingsFile file;
    file.Parse("[s]\nk=" + longValue + "\nafter=1");
    EXPECT_EQ(file.GetSection("s").GetValue("k"), longValue);
    EXPECT_EQ(file.GetSection("s").GetValue("after"), "1");

    std::string noFeed(10 * 1024 * 1024, '=');
    // One 10 MiB line of "=" is a key-value line with no section before it, so it is dropped and
    // the file ends up empty.
    file.Parse(noFeed);
    EXPECT_TRUE(file.Sections().empty());

    // A fixed seed makes the random bytes the same on every run. The loop checks invariants that
    // must hold whatever the input: names are stored normalised, keys hold no zero byte, and
    // values hold no CR.
    std::mt19937 random(7);
    std::string binary(1 << 20, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    SettingsFile fromBinary;
    fromBinary.Parse("[s]\n" + binary);
    for (const auto& section : fromBinary.Sections()) {
        EXPECT_EQ(section.first, NormaliseName(section.first));
        for (const auto& entry : section.second.Entries()) {
            EXPECT_EQ(entry.first, NormaliseName(entry.first));
            EXPECT_EQ(entry.first.find('\0'), std::string::npos);
            EXPECT_EQ(entry.second.find('\r'), std::string::npos);
        }
    }
}

TEST(SettingsLookups, AbsentNamesReadEmptyAndChangeNothing) {
    SettingsFile file;
    file.Parse("[Markdown]\nCSS = github.css\nEmpty =\n");
    // Lookup arguments are trimmed and folded the same way as parsed names.
    EXPECT_EQ(file.GetSection(" MARKDOWN ").GetValue(" Css\t"), "github.css");
    EXPECT_EQ(file.GetSection("markdown").GetValue("empty"), "");
    EXPECT_EQ(file.GetSection("markdown").GetValue("absent"), "");
    EXPECT_EQ(file.GetSection("absent").GetValue("css"), "");
    EXPECT_TRUE(file.GetSection("absent").Entries().empty());
    // Lookups of absent names added nothing to the file.
    EXPECT_EQ(Dump(file), (std::vector<std::string>{"[markdown]", "css=github.css", "empty="}));

    // Copies are independent of the file.
    SettingsSection copy = file.GetSection("markdown");
    copy.FindOrAddValue("css") = "changed";
    EXPECT_EQ(file.GetSection("markdown").GetValue("css"), "github.css");
}

TEST(SettingsLookups, FindOrAddAppendsOnlyWhenAbsent) {
    SettingsFile file;
    file.Parse("[a]\nx=1\n");
    // FindOrAdd finds the existing section and key despite case and spaces, and returns a
    // reference that can be assigned.
    file.FindOrAddSection(" A ").FindOrAddValue("X") = "2";
    // A new section and key are appended at the end, and the new value starts empty.
    file.FindOrAddSection("B").FindOrAddValue(" Y ");
    EXPECT_EQ(Dump(file), (std::vector<std::string>{"[a]", "x=2", "[b]", "y="}));
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/quillon-settings-XXXXXX";
        // mkdtemp fills in the pattern inside the local array and returns it, so path_ copies it
        // before the array goes out of scope; the destructor removes the whole folder.
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::u16string Wide(const std::string& name) const {
        std::string path = File(name);
        return std::u16string(path.begin(), path.end());
    }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// An empty file still counts as opened. A missing file, a folder and an empty path all fail.
TEST(SettingsFileLoad, ReportsWhetherTheFileCouldBeOpened) {
    TempFolder folder;
    // A UTF-8 mark and CR LF line ends, both of which Load must handle.
    WriteFile(folder.File("good.ini"), "\xEF\xBB\xBF[s]\r\nk=v\r\n");
    WriteFile(folder.File("empty.ini"), "");
    mkdir(folder.File("folder.ini").c_str(), 0755);

    SettingsFile file;
    EXPECT_TRUE(file.Load(folder.Wide("good.ini")));
    EXPECT_EQ(Dump(file), (std::vector<std::string>{"[s]", "k=v"}));

    struct Case {
        std::u16string path;
        bool opened;
    };
    const std::vector<Case> cases = {
        {folder.Wide("empty.ini"), true},
        {folder.Wide("missing.ini"), false},
        {folder.Wide("folder.ini"), false},
        {u"", false},
    };
    for (const auto& c : cases) {
        // Reloading the good file before each case means the empty result proves that Load clears
        // earlier content even when it fails.
        ASSERT_TRUE(file.Load(folder.Wide("good.ini")));
        EXPECT_EQ(file.Load(c.path), c.opened);
        EXPECT_TRUE(file.Sections().empty()) << "earlier content must be gone";
    }
}

}  // namespace
}  // namespace quillon
