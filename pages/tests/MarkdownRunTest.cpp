// The renderer and SmartyPants runs: their slots, statuses, messages and the
// options they hand to the engine; and inputs that nest far beyond the
// nesting limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "MarkdownRun.h"

namespace quillon {
namespace {

// Holds what one run leaves behind: its return status, the captured standard output and error, the
// messages the slots collected, and a copy of the output text.
struct RunResult {
    int status = 0;
    bool produced = false;  // the output slot was set
    std::string html;
    std::string out;
    std::string err;
    std::string messages;
};

// A distinct address the runs must leave alone on an early return.
char Untouched[] = "untouched";

using InputSlot = const char*& (MarkdownRunSlots::*)();
using OutputSlot = char*& (MarkdownRunSlots::*)();

// Run points the chosen input slot at the input and presets the chosen output slot to Untouched.
// If the pointer is unchanged afterwards, the run returned before producing output. Both standard
// streams are captured around the call.
RunResult Run(int (*run)(int, const char* const*), InputSlot source, OutputSlot output, const std::string& input,
              std::vector<const char*> argv) {
    RunResult result;
    MarkdownRunSlots slots;
    slots.RunMessages().clear();
    (slots.*source)() = input.c_str();
    char*& slot = (slots.*output)();
    slot = Untouched;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.status = run(static_cast<int>(argv.size()), argv.data());
    // The flushes push any buffered stdio output into the capture before it is read.
    std::fflush(stdout);
    std::fflush(stderr);
    result.err = testing::internal::GetCapturedStderr();
    result.out = testing::internal::GetCapturedStdout();
    result.messages = slots.RunMessages();
    result.produced = slot != Untouched;
    if (result.produced) {
        // A null slot is recorded as "<null>", so it differs from empty output.
        result.html = slot ? slot : "<null>";
        // Only text the run produced is released; Untouched is a static array.
        ReleaseRunText(slot);
    }
    // Resetting the slot keeps slots from pointing at the static array or at released text.
    slot = nullptr;
    return result;
}

// The program name goes first, so the given words are read as arguments.
RunResult Render(const std::string& input, std::vector<const char*> words = {}) {
    words.insert(words.begin(), "hoedown");
    return Run(RunRenderer, &MarkdownRunSlots::MarkdownSource, &MarkdownRunSlots::RenderedHtml, input, words);
}

RunResult Smarten(const std::string& input, std::vector<const char*> words = {}) {
    words.insert(words.begin(), "smartypants");
    return Run(RunSmartypants, &MarkdownRunSlots::SmartySource, &MarkdownRunSlots::SmartyHtml, input, words);
}

// mkstemp replaces the XXXXXX in name; the caller removes the file.
std::string TemporaryFile(const std::string& content) {
    char name[] = "/tmp/quillon-run-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
    }
    return name;
}

TEST(RunRenderer, EmptySourceGivesEmptyText) {
    RunResult result = Render("");
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.produced);
    EXPECT_EQ(result.html, "");
    EXPECT_EQ(result.messages, "");
}

// The 22 bytes are "# Title\n\n" (9), "first" (5), the zero byte (1) and "second\n" (7).
TEST(RunRenderer, SourceEndsAtItsFirstZeroByte) {
    RunResult whole = Render(std::string("# Title\n\nfirst\0second\n", 22));
    RunResult prefix = Render("# Title\n\nfirst");
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.html, prefix.html);
    EXPECT_EQ(whole.html.find("second"), std::string::npos);
}

// Help and version return 0, a rejected option or extra arguments return 1, and an unopenable file
// returns 5. In every case, the messages equal standard output followed by standard error. Option
// values out of range, such as -n 0, are reported as a wrong option.
TEST(RunRenderer, EarlyReturnsLeaveTheSlotAndReportTheirMessage) {
    struct Case {
        std::vector<const char*> words;
        int status;
        const char* out;  // regular expression
        const char* err;  // regular expression
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: hoedown \\[OPTION\\]\\.\\.\\. \\[FILE\\]\n\n(.|\n)*", ""},
        {{"-v"}, 0, "Built with Hoedown 3\\.0\\.7\\.\n", ""},
        {{"--nonsense"}, 1, "", "Wrong option '--nonsense' found\\.\n"},
        {{"-n", "0"}, 1, "", "Wrong option '-n' found\\.\n"},
        {{"-i", "-5"}, 1, "", "Wrong option '-i' found\\.\n"},
        {{"a", "b"}, 1, "", "Too many arguments\\.\n"},
        {{"/nonexistent/quillon/missing.md"},
         5,
         "",
         "Unable to open input file \"/nonexistent/quillon/missing\\.md\": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        RunResult result = Render("# Title\n", c.words);
        EXPECT_EQ(result.status, c.status) << c.words[0];
        EXPECT_FALSE(result.produced) << c.words[0];
        EXPECT_TRUE(std::regex_match(result.out, std::regex(c.out))) << c.words[0] << ": " << result.out;
        EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err))) << c.words[0] << ": " << result.err;
        EXPECT_EQ(result.messages, result.out + result.err) << c.words[0];
    }
}

// The named file must open, but its content is ignored; "-" behaves like naming no file.
TEST(RunRenderer, NamedFileIsOpenedButTheSourceIsRendered) {
    std::string path = TemporaryFile("# From the file\n");
    RunResult named = Render("*from the source*\n", {path.c_str()});
    RunResult plain = Render("*from the source*\n");
    std::remove(path.c_str());
    EXPECT_EQ(named.status, 0);
    ASSERT_TRUE(named.produced);
    EXPECT_EQ(named.html, plain.html);
    EXPECT_NE(named.html.find("from the source"), std::string::npos);
    EXPECT_EQ(named.html.find("From the file"), std::string::npos);
    EXPECT_EQ(Render("x", {"-"}).html, Render("x").html);
}

// The timing goes to standard error, either in milliseconds with two decimals or in seconds with
// three.
TEST(RunRenderer, TimeOptionWritesOneTimingLine) {
    RunResult result = Render("# Title\n\ntext\n", {"-T"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.produced);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::regex_match(
        result.err, std::regex("Time spent on rendering: ( *[0-9]+\\.[0-9]{2} ms| *[0-9]+\\.[0-9]{3} s)\\.\n")))
        << result.err;
    EXPECT_EQ(result.messages, result.err);
}

// The options reach the engine: each row names a word whose effect shows.
TEST(RunRenderer, OptionsReachTheEngine) {
    struct Case {
        const char* input;
        std::vector<const char*> words;
        const char* withWords;  // present with the words, absent without
    };
    const Case cases[] = {
        {"| a | b |\n|---|---|\n| 1 | 2 |\n", {"--tables"}, "<table>"},
        {"~~gone~~\n", {"--all-span"}, "<del>gone</del>"},
        {"```\ncode\n```\n", {"--all-block"}, "<pre><code>code\n</code></pre>"},
        {"a  \nb\n", {"--xhtml"}, "<br/>"},
        {"<b>x</b>\n", {"--escape"}, "&lt;b&gt;"},
        {"# Head\n", {"-t", "1"}, "id=\"toc_0\""},
        {"# One\n\n## Two\n\n### Three\n", {"--html-toc", "-t", "2"}, "<a href=\"#toc_1\">Two</a>"},
    };
    for (const Case& c : cases) {
        RunResult without = Render(c.input);
        RunResult with = Render(c.input, c.words);
        EXPECT_EQ(with.status, 0) << c.words[0];
        EXPECT_NE(with.html.find(c.withWords), std::string::npos) << c.words[0] << ": " << with.html;
        EXPECT_EQ(without.html.find(c.withWords), std::string::npos) << c.words[0] << ": " << without.html;
    }
    // With --html-toc and -t 2, only the contents list down to level 2 is written: no heading
    // elements and no level-3 entry.
    RunResult toc = Render("# One\n\n## Two\n\n### Three\n", {"--html-toc", "-t", "2"});
    EXPECT_EQ(toc.html.find("Three"), std::string::npos) << toc.html;
    EXPECT_EQ(toc.html.find("<h1"), std::string::npos) << toc.html;
    // Blocks nested beyond the limit are dropped.
    EXPECT_NE(Render("> > > deep\n").html.find("deep"), std::string::npos);
    // Three nested quotes exceed a nesting limit of 2, so their text is dropped.
    EXPECT_EQ(Render("> > > deep\n", {"-n", "2"}).html.find("deep"), std::string::npos);
}

TEST(RunRenderer, OutputStreamInErrorStateIsStatusFive) {
    // This runs in a child process. _Exit ends it without flushing or destructors, so the exit
    // code carries only the result; 42 means status 5 with non-empty output still set.
    EXPECT_EXIT(
        {
            // Writing to a closed descriptor leaves standard output in an error state.
            close(STDOUT_FILENO);
            std::fputs("lost", stdout);
            std::fflush(stdout);
            const char* argv[] = {"hoedown"};
            MarkdownRunSlots slots;
            int status = slots.Render("text", 1, argv);
            bool produced = slots.RenderedHtml() && std::strcmp(slots.RenderedHtml(), "") != 0;
            std::_Exit(status == 5 && produced ? 42 : 1);
        },
        testing::ExitedWithCode(42), "I/O errors found while writing output\\.\n");
}

// The 15-byte input is "<p>x..." (7), a zero byte and "...</p>" (7). Its output stops at the zero
// byte.
TEST(RunSmartypants, AppliesPunctuationAndLeavesTheSlotOnEarlyReturns) {
    RunResult empty = Smarten("");
    EXPECT_EQ(empty.status, 0);
    ASSERT_TRUE(empty.produced);
    EXPECT_EQ(empty.html, "");

    RunResult smart = Smarten("<p>\"a\" -- b...</p>\n");
    EXPECT_EQ(smart.status, 0);
    EXPECT_EQ(smart.html, "<p>&ldquo;a&rdquo; &ndash; b&hellip;</p>\n");
    EXPECT_EQ(Smarten(std::string("<p>x...\0...</p>", 15)).html, "<p>x&hellip;");

    struct Case {
        std::vector<const char*> words;
        int status;
    };
    // --tables is a renderer option, so SmartyPants rejects it with status 1.
    const Case early[] = {
        {{"--help"}, 0}, {{"-v"}, 0}, {{"--tables"}, 1}, {{"-o", "0"}, 1}, {{"/nonexistent/quillon/page.html"}, 5}};
    for (const Case& c : early) {
        RunResult result = Smarten("<p>...</p>", c.words);
        EXPECT_EQ(result.status, c.status) << c.words[0];
        EXPECT_FALSE(result.produced) << c.words[0];
        EXPECT_NE(result.messages, "") << c.words[0];
    }
    EXPECT_EQ(Smarten("<p>x</p>", {"-T"}).messages, "") << "SmartyPants reports no time";
}

// Markdown that puts the byte into the places where the engine writes
// something other than the text itself: escapes, URLs, ids, code, entities,
// punctuation.
std::string MarkdownAroundByte(char byte) {
    const std::string b(1, byte);
    return "# h" + b + "\n\n## x" + b + " ##\n\n*a" + b + "* **" + b + "** _" + b + "_ ~~" + b + "~~ ==" + b + "== ^" +
           b + " \"q" + b + "\" 'q" + b + "' -- --- ... (c)" + b + "\n\n[l" + b + "](http://u" + b + " \"t" + b +
           "\") ![i" + b + "](/p" + b + "q) <http://a" + b + "b> <m" + b + "@x.org> www.x" + b + ".org http://x.org/" +
           b + "\n\n`c" + b + "` &#" + b + "; &" + b + "; \\" + b + " <a" + b + " href='" + b + "'>" + b +
           "</a>\n\n```" + b + "\n" + b + "\n```\n\n    " + b + "\n\n| a" + b + " | b |\n|---|:-:|\n| " + b +
           " | c |\n\n> q" + b + "\n\n- i" + b + "\n1. n" + b + "\n\n$$x" + b + "$$ $y" + b + "$ \\\\[z" + b +
           "\\\\]\n\nr[^" + b + "]\n\n[^" + b + "]: f" + b + "\n\n[r" + b + "]: /d" + b + " \"e" + b + "\"\n\n<div>" +
           b + "</div>\n\n<!-- " + b + " -->\n\n---\n" + b + "\n";
}

// The engine writes no zero byte into output made from input without one, so
// the size a run keeps for its output is where the text's first zero byte is.
TEST(RunRenderer, OutputSizeEndsAtTheFirstZeroByte) {
    // Each set includes the program name, because slots.Render is called directly rather than
    // through Render.
    const std::vector<std::vector<const char*>> optionSets = {
        {"hoedown"},
        {"hoedown", "--all-block", "--all-span", "--all-flags", "-t", "6"},
        {"hoedown", "--all-block", "--all-span", "--all-flags", "--all-negative", "--escape", "--hard-wrap", "--xhtml",
         "-t", "6"},
        {"hoedown", "--all-block", "--all-span", "--skip-html", "--hard-wrap"},
        {"hoedown", "--html-toc", "-t", "6", "--all-block", "--all-span", "--all-flags"},
    };
    std::string everyByte;
    // Byte 0 is left out because the input text would end there.
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    std::vector<std::string> inputs = {"", everyByte, MarkdownAroundByte('x') + everyByte};
    for (int c = 1; c < 256; ++c) inputs.push_back(MarkdownAroundByte(static_cast<char>(c)));
    const char* smartyArgv[] = {"smartypants"};
    MarkdownRunSlots slots;
    for (const auto& argv : optionSets) {
        for (const std::string& input : inputs) {
            slots.Render(input.c_str(), static_cast<int>(argv.size()), argv.data());
            ASSERT_NE(slots.RenderedHtml(), nullptr) << argv[1] << slots.RunMessages();
            const std::string html = slots.RenderedHtml();
            EXPECT_EQ(slots.RenderedHtmlSize(), html.size()) << argv.back() << ": " << testing::PrintToString(input);
            EXPECT_EQ(slots.RenderedHtmlText(), html);
            // SmartyPants runs on both the rendered HTML and the raw Markdown input.
            for (const std::string* source : {&html, &input}) {
                slots.Smarten(source->c_str(), 1, smartyArgv);
                ASSERT_NE(slots.SmartyHtml(), nullptr);
                EXPECT_EQ(slots.SmartyHtmlSize(), std::strlen(slots.SmartyHtml())) << testing::PrintToString(*source);
                EXPECT_EQ(slots.SmartyHtmlText(), std::string(slots.SmartyHtml()));
            }
        }
    }
    // An output slot set some other way is measured up to its zero byte; an
    // empty one has no text.
    slots.Render("*a*\n", 1, optionSets[0].data());
    // After the text is taken, the slot is empty, so its size is 0 and its text is "".
    ReleaseRunText(slots.TakeRenderedHtml());
    EXPECT_EQ(slots.RenderedHtmlSize(), 0u);
    EXPECT_EQ(slots.RenderedHtmlText(), "");
    // The 4 bytes hold a zero at index 2, so the measured size is 2.
    slots.RenderedHtml() = AllocateRunText("ab\0c", 4);
    EXPECT_EQ(slots.RenderedHtmlSize(), 2u);
    EXPECT_EQ(slots.RenderedHtmlText(), "ab");
}

// AllocateRunText copies exactly n bytes and appends a zero byte, so 3 bytes come back as 4. A
// null source with size 0 still returns a one-byte empty text, and ReleaseRunText accepts null. A
// size that cannot be allocated ends the process with the message shown.
TEST(RunText, CopiesExactlyAndTerminates) {
    const char bytes[] = {'a', '\0', 'b'};
    char* text = AllocateRunText(bytes, 3);
    EXPECT_EQ(std::string(text, 4), std::string("a\0b\0", 4));
    ReleaseRunText(text);
    char* empty = AllocateRunText(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    ReleaseRunText(empty);
    ReleaseRunText(nullptr);
    EXPECT_DEATH(AllocateRunText("", SIZE_MAX), "Allocation failed\\.\n");
}

// Inputs nested far beyond the limit render without exhausting the stack.
TEST(RunRenderer, DeepNestingRendersWithoutCrashing) {
    // 2 << 20 is 2,097,152 bytes; each unit is repeated until the input reaches at least that
    // size.
    const std::size_t size = 2 << 20;
    struct Case {
        const char* name;
        std::string unit;
    };
    std::string staircase;  // list items indented one level deeper each line
    // Line d is indented by 2·d spaces, for 400 lines.
    for (int depth = 0; depth < 400; ++depth) staircase += std::string(2 * depth, ' ') + "- a\n";
    const Case cases[] = {
        {"quotes", ">"},           {"brackets", "["},        {"stars", "*"},
        {"underscores", "_"},      {"list markers", "- "},   {"ordered markers", "1. "},
        {"containers", "> - 1. "}, {"staircase", staircase},
    };
    for (const Case& c : cases) {
        std::string input;
        input.reserve(size + c.unit.size());
        while (input.size() < size) input += c.unit;
        // Each input is rendered once with default options and once with every block and span
        // extension on.
        for (std::vector<const char*> words : {std::vector<const char*>{}, {"--all-block", "--all-span"}}) {
            RunResult result = Render(input, words);
            EXPECT_EQ(result.status, 0) << c.name;
            EXPECT_TRUE(result.produced) << c.name;
        }
    }
}

}  // namespace
}  // namespace quillon
