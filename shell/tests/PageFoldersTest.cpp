/*
 * Tests the naming of per-window page folders as "process-window" in decimal, and the choice of
 * stale folders. Stale folders belong to other processes that no longer run. It also tests which
 * file names count as the plug-in's page files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "PageFolders.h"

namespace quillon {
namespace {

TEST(PageFolders, NameHoldsTheProcessAndTheWindow) {
    // 0x5678 is 22136, and the largest 32-bit process id prints in full.
    EXPECT_EQ(PageFolderName(1234, 0x5678), u"1234-22136");
    EXPECT_EQ(PageFolderName(4294967295u, 0), u"4294967295-0");
}

TEST(PageFolders, StaleAreThoseOfOtherProcessesThatNoLongerRun) {
    const std::set<std::uint32_t> running = {100, 300};
    std::vector<std::uint32_t> asked;
    // Records every process asked about, so the test can show which names reach the running check.
    const auto isRunning = [&](std::uint32_t process) {
        asked.push_back(process);
        return running.count(process) > 0;
    };
    const std::vector<std::u16string> names = {
        u"100-1",         // running
        u"200-1",         // ended
        u"200-22",        // ended, another window
        u"300-9",         // running
        u"42-7",          // this process
        u"4294967296-1",  // no process id of 32 bits
        u"500",           // no window
        u"500-",          // no window
        u"-1",            // no process
        u"500-1.html",    // not a folder name of ours
        u"notes",         // the user's own
        u"\u0661-1",      // digits of another script
    };
    // Only well-formed names with a 32-bit process other than 42 are checked, and stale ones come
    // back in input order.
    EXPECT_EQ(StalePageFolders(names, 42, isRunning), (std::vector<std::u16string>{u"200-1", u"200-22"}));
    // 42 is never asked, because it is this process; malformed names are never asked either.
    EXPECT_EQ(std::set<std::uint32_t>(asked.begin(), asked.end()), (std::set<std::uint32_t>{100, 200, 300}));
}

TEST(PageFolders, OnlyThePlugInsOwnFileNamesArePageFiles) {
    for (const char16_t* name : {u"1.html", u"123456789012.html", u"7-parts.txt"}) {
        EXPECT_TRUE(IsPageFileName(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
    }
    // A page file is all ASCII digits followed by exactly ".html" or "-parts.txt"; a 23-digit
    // number is refused although 12 digits pass.
    for (const char16_t* name : {u".html", u"-parts.txt", u"a.html", u"1.htm", u"1.html.txt", u"1-parts.html",
                                 u"page.html", u"notes.txt", u"1 .html", u"99999999999999999999999.html"}) {
        EXPECT_FALSE(IsPageFileName(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
    }
}

}  // namespace
}  // namespace quillon
