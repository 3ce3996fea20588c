// The option walker, the renderer's and SmartyPants' handlers, and the help
// texts with the streams they go to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MarkdownOptions.h"
#include "MarkdownRun.h"
#include "hoedown.h"

namespace quillon {
namespace {

// ---------------------------------------------------------------------------
// The walk itself, seen through handlers that log every call.

struct WalkLog {
    // Each handler call appends one space-terminated token, so a single string comparison checks
    // both which handlers ran and in what order; "-ab" logs "Sa(b) Sb(none) ".
    std::string calls;
};

// Short: 'v' takes a value, 'q' stops, others stand alone.
int LogShort(char option, const char* value, void* record) {
    // The record pointer is the WalkLog that the test hands to ParseOptions as its last argument;
    // it arrives untyped and is cast back here.
    auto& log = static_cast<WalkLog*>(record)->calls;
    // A null value logs as "none", which keeps it apart from an empty value, which would log as
    // "()".
    log += std::string("S") + option + "(" + (value ? value : "none") + ") ";
    // Return 0 stops the walk, 2 says the value was used, and 1 says the option stood alone. From
    // the cases, in "-xvy z" x gets "vy" and returns 1, so v is read next and gets "y". v returns
    // 2, which ends the group, and "z" is then walked as an argument.
    return option == 'q' ? 0 : option == 'v' ? 2 : 1;
}

// Long: "take" uses the next entry, "quit" stops, others stand alone.
int LogLong(const char* name, const char* next, void* record) {
    auto& log = static_cast<WalkLog*>(record)->calls;
    // The long handler always receives the next entry, or "none" past the end. "--flag x" logs
    // "Lflag(x)", and because 1 is returned, x is still walked as A0.
    log += std::string("L") + name + "(" + (next ? next : "none") + ") ";
    std::string text = name;
    // These are the same codes as in LogShort: "take" returning 2 makes the walker skip the next
    // entry, so "--take x y" gives "Ltake(x) A0(y) ".
    return text == "quit" ? 0 : text == "take" ? 2 : 1;
}

// Arguments: "stop" stops.
int LogArgument(int index, const char* text, bool forced, void* record) {
    auto& log = static_cast<WalkLog*>(record)->calls;
    // The index counts arguments only, not argv positions: in "a -- -x" the "-x" is A1. "!" marks
    // forced arguments, those after "--", which the walker passes on without reading them as
    // options.
    log += "A" + std::to_string(index) + (forced ? "!" : "") + "(" + text + ") ";
    // Any other text lets the walk go on. "stop" still stops it after "--", as the "-- stop later"
    // case shows.
    return std::string(text) == "stop" ? 0 : 1;
}

struct WalkCase {
    // This is argv without its first entry; the loop puts "prog" in front.
    std::vector<const char*> words;  // after the program name
    // This is what ParseOptions must return: 1 when the walk reached the end, 0 when a handler
    // stopped it.
    int result;
    // This is the expected log, token for token, trailing space included.
    const char* calls;
};

TEST(ParseOptions, WalksTheVectorAsDescribed) {
    // Edge cases in the table: a lone "-" is an argument, and a lone "--" yields no call at all.
    // "---x" is a long option named "-x". A stop inside a short group, as in "-xqy", still gives q
    // its value "y" first.
    const WalkCase cases[] = {
        {{}, 1, ""},
        {{"a", "-", "b"}, 1, "A0(a) A1(-) A2(b) "},
        {{"-ab"}, 1, "Sa(b) Sb(none) "},
        {{"-ab", "c"}, 1, "Sa(b) Sb(c) A0(c) "},
        // A value from the rest of the group ends the group; one from the next entry skips it.
        {{"-xvy", "z"}, 1, "Sx(vy) Sv(y) A0(z) "},
        {{"-v", "z", "w"}, 1, "Sv(z) A0(w) "},
        {{"-xv"}, 1, "Sx(v) Sv(none) "},
        {{"--take", "x", "y"}, 1, "Ltake(x) A0(y) "},
        {{"--flag", "x"}, 1, "Lflag(x) A0(x) "},
        {{"--take"}, 1, "Ltake(none) "},
        {{"a", "--", "-x", "--take", "-"}, 1, "A0(a) A1!(-x) A2!(--take) A3!(-) "},
        {{"--", "stop", "later"}, 0, "A0!(stop) "},
        {{"-q", "-x"}, 0, "Sq(-x) "},
        {{"-xqy"}, 0, "Sx(qy) Sq(y) "},
        {{"--quit", "b"}, 0, "Lquit(b) "},
        {{"stop", "b"}, 0, "A0(stop) "},
        {{"--"}, 1, ""},
        {{"---x"}, 1, "L-x(none) "},
    };
    for (const WalkCase& c : cases) {
        // argv[0] is a program name that the walker skips. The empty row logs nothing, and
        // argument indexes start after it.
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        WalkLog log;
        int result = ParseOptions(static_cast<int>(argv.size()), argv.data(), LogShort, LogLong, LogArgument, &log);
        std::string label;
        // The words joined with spaces label each failure, since one test body runs every row.
        for (const char* word : c.words) label += std::string(word) + " ";
        EXPECT_EQ(result, c.result) << label;
        EXPECT_EQ(log.calls, c.calls) << label;
    }
}

// ---------------------------------------------------------------------------
// The renderer's options.

std::string Describe(const RendererOptions& o) {
    // The fixed 256-byte buffer is cut by snprintf rather than overrun. Every field of the record
    // ends up in one line, so a single EXPECT_EQ compares whole records and prints both sides on a
    // mismatch. programName is left out.
    char text[256];
    std::snprintf(text, sizeof text, "done=%d time=%d in=%u out=%u file=%s kind=%d toc=%d html=%#x ext=%#x nest=%u",
                  o.common.done, o.common.showTime, o.common.inputUnit, o.common.outputUnit,
                  o.common.inputFileName ? o.common.inputFileName : "<none>", static_cast<int>(o.kind), o.tocLevel,
                  o.htmlFlags, o.extensions, o.maxNesting);
    return text;
}

std::string Describe(const SmartyOptions& o) {
    // This works like the renderer's Describe, but SmartyOptions holds the common fields directly
    // rather than under common, and the shorter line fits in 160 bytes.
    char text[160];
    std::snprintf(text, sizeof text, "done=%d time=%d in=%u out=%u file=%s", o.done, o.showTime, o.inputUnit,
                  o.outputUnit, o.inputFileName ? o.inputFileName : "<none>");
    return text;
}

// Holds what one ParseOptions call left behind: its return value, what it printed to each standard
// stream, and the runs' message log.
struct Captured {
    int result = 0;
    std::string out;
    std::string err;
    std::string messages;
};

// Shared by the renderer and SmartyPants tests. Record is the options struct that the handlers
// fill, passed to ParseOptions through the untyped record pointer.
template <typename Record>
Captured Parse(const std::vector<const char*>& words, ShortOptionHandler shortHandler, LongOptionHandler longHandler,
               Record& record, const char* program) {
    std::vector<const char*> argv{program};
    argv.insert(argv.end(), words.begin(), words.end());
    Captured captured;
    MarkdownRunSlots slots;  // the walk writes to the runs' message log
    // Clearing the log first keeps what earlier cases wrote out of this case's messages, which the
    // tests compare in full.
    slots.RunMessages().clear();
    // Both streams are captured before the walk, since help goes to standard output and errors go
    // to standard error.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    captured.result =
        ParseOptions(static_cast<int>(argv.size()), argv.data(), shortHandler, longHandler, PlainArgument, &record);
    // Flushing pushes anything stdio still buffers into the captured streams before they are read
    // back.
    std::fflush(stdout);
    std::fflush(stderr);
    captured.err = testing::internal::GetCapturedStderr();
    captured.out = testing::internal::GetCapturedStdout();
    captured.messages = slots.RunMessages();
    return captured;
}

struct RendererCase {
    std::vector<const char*> words;
    int result;
    // The same text must also appear in the run message log.
    const char* errors;  // standard error
    // Edits a default-constructed record into the expected one. Lambdas without captures convert
    // to this function pointer.
    void (*expect)(RendererOptions&);
};

// Each row starts from a default record, so a lambda sets only what the words change. The number
// rows show these rules: " +7" is accepted but "3 " is not, "" reads as 0, -2147483648 fits while
// 2147483648 is refused, and "-tT" fails because T becomes the value of -t.
const RendererCase RendererCases[] = {
    {{}, 1, "", [](RendererOptions&) {}},
    {{"-t3"}, 1, "", [](RendererOptions& o) { o.tocLevel = 3; }},
    {{"-t", "3"}, 1, "", [](RendererOptions& o) { o.tocLevel = 3; }},
    {{"--toc-level", "3"}, 1, "", [](RendererOptions& o) { o.tocLevel = 3; }},
    {{"-t", "3", "-T"},
     1,
     "",
     [](RendererOptions& o) {
         // -T after the separate value of -t is read as an option of its own.
         o.tocLevel = 3;
         o.common.showTime = true;
     }},
    {{"-Tt2"},
     1,
     "",
     [](RendererOptions& o) {
         // In "-Tt2" T stands alone, and the rest of the group, "2", becomes the value of t.
         o.common.showTime = true;
         o.tocLevel = 2;
     }},
    {{"-tT"}, 0, "Wrong option '-t' found.\n", [](RendererOptions&) {}},
    {{"-t", " +7"}, 1, "", [](RendererOptions& o) { o.tocLevel = 7; }},
    {{"-t", ""}, 1, "", [](RendererOptions& o) { o.tocLevel = 0; }},
    {{"-t", "-2147483648"}, 1, "", [](RendererOptions& o) { o.tocLevel = INT32_MIN; }},
    {{"-t", "2147483648"}, 0, "Wrong option '-t' found.\n", [](RendererOptions&) {}},
    {{"-t", " "}, 0, "Wrong option '-t' found.\n", [](RendererOptions&) {}},
    {{"-t", "-"}, 0, "Wrong option '-t' found.\n", [](RendererOptions&) {}},
    {{"-t", "3 "}, 0, "Wrong option '-t' found.\n", [](RendererOptions&) {}},
    {{"--time", "-n", "32", "-i", "4096", "-o8"},
     1,
     "",
     [](RendererOptions& o) {
         // Short options take their value from the next entry or, as in -o8, from the rest of the
         // group.
         o.common.showTime = true;
         o.maxNesting = 32;
         o.common.inputUnit = 4096;
         o.common.outputUnit = 8;
     }},
    {{"--max-nesting", "1", "--input-unit", "16777216", "--output-unit", "1"},
     1,
     "",
     [](RendererOptions& o) {
         // 16777216 is accepted as a unit, while 16777217 is refused further down; 1 is the
         // smallest nesting and unit allowed.
         o.maxNesting = 1;
         o.common.inputUnit = 16777216;
         o.common.outputUnit = 1;
     }},
    {{"--max-nesting=32"}, 0, "Wrong option '--max-nesting=32' found.\n", [](RendererOptions&) {}},
    {{"--max-nesting"}, 0, "Wrong option '--max-nesting' found.\n", [](RendererOptions&) {}},
    {{"--max-nesting", "abc"}, 0, "Wrong option '--max-nesting' found.\n", [](RendererOptions&) {}},
    {{"--max-nesting", "12x"}, 0, "Wrong option '--max-nesting' found.\n", [](RendererOptions&) {}},
    // Units and nesting below 1, and units beyond MaxBufferUnit, are refused.
    {{"-i", "-5"}, 0, "Wrong option '-i' found.\n", [](RendererOptions&) {}},
    {{"-i0"}, 0, "Wrong option '-i' found.\n", [](RendererOptions&) {}},
    {{"-o", "0"}, 0, "Wrong option '-o' found.\n", [](RendererOptions&) {}},
    {{"-o", "16777217"}, 0, "Wrong option '-o' found.\n", [](RendererOptions&) {}},
    {{"-n", "0"}, 0, "Wrong option '-n' found.\n", [](RendererOptions&) {}},
    {{"-n", "-1"}, 0, "Wrong option '-n' found.\n", [](RendererOptions&) {}},
    {{"--input-unit", "0"}, 0, "Wrong option '--input-unit' found.\n", [](RendererOptions&) {}},
    {{"--output-unit", "-64"}, 0, "Wrong option '--output-unit' found.\n", [](RendererOptions&) {}},
    {{"--max-nesting", "0"}, 0, "Wrong option '--max-nesting' found.\n", [](RendererOptions&) {}},
    {{"--toc-level", "-1"}, 1, "", [](RendererOptions& o) { o.tocLevel = -1; }},
    {{"--html-toc"}, 1, "", [](RendererOptions& o) { o.kind = RendererKind::HtmlToc; }},
    {{"--html-toc", "--html"}, 1, "", [](RendererOptions&) {}},
    {{"--all-block"}, 1, "", [](RendererOptions& o) { o.extensions = HOEDOWN_EXT_BLOCK; }},
    {{"--all-block", "--no-block"}, 1, "", [](RendererOptions&) {}},
    {{"--all-span", "--all-flags", "--all-negative"},
     1,
     "",
     [](RendererOptions& o) { o.extensions = HOEDOWN_EXT_SPAN | HOEDOWN_EXT_FLAGS | HOEDOWN_EXT_NEGATIVE; }},
    {{"--all-tables"}, 0, "Wrong option '--all-tables' found.\n", [](RendererOptions&) {}},
    {{"--span"}, 0, "Wrong option '--span' found.\n", [](RendererOptions&) {}},
    {{"--xhtml", "--escape", "--no-xhtml"}, 1, "", [](RendererOptions& o) { o.htmlFlags = HOEDOWN_HTML_ESCAPE; }},
    {{"--skip-html", "--hard-wrap"},
     1,
     "",
     [](RendererOptions& o) { o.htmlFlags = HOEDOWN_HTML_SKIP_HTML | HOEDOWN_HTML_HARD_WRAP; }},
    {{"--no-html"}, 0, "Wrong option '--no-html' found.\n", [](RendererOptions&) {}},
    {{"--tables", "--footnotes", "--no-tables"},
     1,
     "",
     [](RendererOptions& o) { o.extensions = HOEDOWN_EXT_FOOTNOTES; }},
    {{"--all-span", "--no-quote"},
     1,
     "",
     [](RendererOptions& o) { o.extensions = HOEDOWN_EXT_SPAN & ~HOEDOWN_EXT_QUOTE; }},
    {{"--no-span", "--quote"}, 1, "", [](RendererOptions& o) { o.extensions = HOEDOWN_EXT_QUOTE; }},
    {{"--fenced-code", "--autolink", "--strikethrough", "--underline", "--highlight", "--superscript", "--math"},
     1,
     "",
     [](RendererOptions& o) {
         // Each named extension adds its own bit, and the record holds their bitwise or.
         o.extensions = HOEDOWN_EXT_FENCED_CODE | HOEDOWN_EXT_AUTOLINK | HOEDOWN_EXT_STRIKETHROUGH |
                        HOEDOWN_EXT_UNDERLINE | HOEDOWN_EXT_HIGHLIGHT | HOEDOWN_EXT_SUPERSCRIPT | HOEDOWN_EXT_MATH;
     }},
    {{"--disable-intra-emphasis", "--space-headers", "--math-explicit", "--disable-indented-code"},
     1,
     "",
     [](RendererOptions& o) {
         // Flags from the other-flags and negative categories go into the same extensions field.
         o.extensions = HOEDOWN_EXT_NO_INTRA_EMPHASIS | HOEDOWN_EXT_SPACE_HEADERS | HOEDOWN_EXT_MATH_EXPLICIT |
                        HOEDOWN_EXT_DISABLE_INDENTED_CODE;
     }},
    {{"--TABLES"}, 0, "Wrong option '--TABLES' found.\n", [](RendererOptions&) {}},
    {{"--no-"}, 0, "Wrong option '--no-' found.\n", [](RendererOptions&) {}},
    // The record keeps what came before the bad option.
    {{"--tables", "--bogus", "--footnotes"},
     0,
     "Wrong option '--bogus' found.\n",
     [](RendererOptions& o) { o.extensions = HOEDOWN_EXT_TABLES; }},
    {{"-x"}, 0, "Wrong option '-x' found.\n", [](RendererOptions&) {}},
    {{"-"}, 1, "", [](RendererOptions&) {}},
    {{"--", "-"}, 1, "", [](RendererOptions& o) { o.common.inputFileName = "-"; }},
    {{"--", "--help"}, 1, "", [](RendererOptions& o) { o.common.inputFileName = "--help"; }},
    {{"doc.md", "-T"},
     1,
     "",
     [](RendererOptions& o) {
         // A file name may come before options, and the options after it are still read.
         o.common.inputFileName = "doc.md";
         o.common.showTime = true;
     }},
    {{"-", "x"}, 0, "Too many arguments.\n", [](RendererOptions&) {}},
    {{"a.md", "--", "b.md"}, 0, "Too many arguments.\n", [](RendererOptions& o) { o.common.inputFileName = "a.md"; }},
};

// For each row, the result, the whole record, standard error and the message log must match, and
// nothing may reach standard output. Error rows thereby also check that the record keeps what came
// before the bad option.
TEST(RendererOptions, HandlersSetTheRecordAndReportErrors) {
    for (const RendererCase& c : RendererCases) {
        std::string label;
        for (const char* word : c.words) label += std::string("«") + word + "» ";
        RendererOptions record;
        record.common.programName = "hoedown";
        // argv[0] and the record's programName get the same name, as in the help test, where the
        // name shows up in the Usage line.
        Captured captured = Parse(c.words, RendererShortOption, RendererLongOption, record, "hoedown");
        RendererOptions expected;
        expected.common.programName = "hoedown";
        c.expect(expected);
        EXPECT_EQ(captured.result, c.result) << label;
        EXPECT_EQ(Describe(record), Describe(expected)) << label;
        EXPECT_EQ(captured.err, c.errors) << label;
        EXPECT_EQ(captured.out, "") << label;
        // Errors go both to standard error and to the run message log, with the same text.
        EXPECT_EQ(captured.messages, c.errors) << label;
    }
}

// Exactly the help text, written out independently.
const char RendererHelp[] =
    "Usage: my-hoedown [OPTION]... [FILE]\n"
    "\n"
    "Process the Markdown in FILE (or standard input) and render it to standard output, using the Hoedown library. "
    "Parsing and rendering can be customized through the options below. The default is to parse pure markdown and "
    "output HTML.\n"
    "\n"
    "Main options:\n"
    "  -n, --max-nesting=N  Maximum level of block nesting parsed. Default is 16.\n"
    "  -t, --toc-level=N    Maximum level for headers included in the TOC. Zero disables TOC (the default).\n"
    "      --html           Render (X)HTML. The default.\n"
    "      --html-toc       Render the Table of Contents in (X)HTML.\n"
    "  -T, --time           Show time spent in rendering.\n"
    "  -i, --input-unit=N   Reading block size. Default is 1024.\n"
    "  -o, --output-unit=N  Writing block size. Default is 64.\n"
    "  -h, --help           Print this help text.\n"
    "  -v, --version        Print Hoedown version.\n"
    "\n"
    "Block extensions (--all-block):\n"
    "      --tables         Parse PHP-Markdown style tables.\n"
    "      --fenced-code    Parse fenced code blocks.\n"
    "      --footnotes      Parse footnotes.\n"
    "\n"
    "Span extensions (--all-span):\n"
    "      --autolink       Automatically turn safe URLs into links.\n"
    "      --strikethrough  Parse ~~stikethrough~~ spans.\n"
    "      --underline      Parse _underline_ instead of emphasis.\n"
    "      --highlight      Parse ==highlight== spans.\n"
    "      --quote          Render \"quotes\" as <q>quotes</q>.\n"
    "      --superscript    Parse super^script.\n"
    "      --math           Parse TeX $$math$$ syntax, Kramdown style.\n"
    "\n"
    "Other flags (--all-flags):\n"
    "      --disable-intra-emphasis  Disable emphasis_between_words.\n"
    "      --space-headers  Require a space after '#' in headers.\n"
    "      --math-explicit  Instead of guessing by context, parse $inline math$ and $$always block math$$ "
    "(requires --math).\n"
    "\n"
    "Negative flags (--all-negative):\n"
    "      --disable-indented-code  Don't parse indented code blocks.\n"
    "\n"
    "HTML-specific options:\n"
    "      --skip-html      Strip all HTML tags.\n"
    "      --escape         Escape all HTML.\n"
    "      --hard-wrap      Render each linebreak as <br>.\n"
    "      --xhtml          Render XHTML.\n"
    "\n"
    "Flags and extensions can be negated by prepending 'no' to them, as in '--no-tables', '--no-span' or "
    "'--no-escape'. Options are processed in order, so in case of contradictory options the last specified "
    "stands.\n"
    "\n"
    "When FILE is '-', read standard input. If no FILE was given, read standard input. Use '--' to signal end of "
    "option parsing. Exit status is 0 if no errors occurred, 1 with option parsing errors, 4 with memory "
    "allocation errors or 5 with I/O errors.\n"
    "\n";

// Uses the same wording as RendererHelp where the two share options, with the renderer-only
// options and flag paragraphs left out. It is compared byte for byte, so any change of spacing or
// wording must be made here too.
const char SmartyHelp[] =
    "Usage: my-smarty [OPTION]... [FILE]\n"
    "\n"
    "Apply SmartyPants smart punctuation to the HTML in FILE (or standard input), and output the resulting HTML to "
    "standard output.\n"
    "\n"
    "Main options:\n"
    "  -T, --time           Show time spent in SmartyPants processing.\n"
    "  -i, --input-unit=N   Reading block size. Default is 1024.\n"
    "  -o, --output-unit=N  Writing block size. Default is 64.\n"
    "  -h, --help           Print this help text.\n"
    "  -v, --version        Print Hoedown version.\n"
    "\n"
    "Options are processed in order, so in case of contradictory options the last specified stands.\n"
    "\n"
    "When FILE is '-', read standard input. If no FILE was given, read standard input. Use '--' to signal end of "
    "option parsing. Exit status is 0 if no errors occurred, 1 with option parsing errors, 4 with memory "
    "allocation errors or 5 with I/O errors.\n"
    "\n";

// Both tools print this for -v and --version.
const char Version[] = "Built with Hoedown 3.0.7.\n";

struct StopCase {
    std::vector<const char*> words;
    // Standard output must hold this text in full, and the message log must hold the same.
    const char* output;  // standard output
};

TEST(RendererOptions, HelpAndVersionGoToStandardOutputAndStopTheWalk) {
    // Help and version end the walk with 0 and set done. In "--tables -h --nonsense --footnotes"
    // the bad option after -h raises no error. In "-Th -v" the h inside the group stops the walk
    // before -v, so help, not version, is printed.
    const StopCase cases[] = {
        {{"-h"}, RendererHelp},
        {{"--help"}, RendererHelp},
        {{"--tables", "-h", "--nonsense", "--footnotes"}, RendererHelp},
        {{"-Th", "-v"}, RendererHelp},
        {{"-v"}, Version},
        {{"--version", "--help"}, Version},
    };
    for (const StopCase& c : cases) {
        RendererOptions record;
        record.common.programName = "my-hoedown";
        Captured captured = Parse(c.words, RendererShortOption, RendererLongOption, record, "my-hoedown");
        // Failures are labelled with the first word only, which differs in every row.
        EXPECT_EQ(captured.result, 0) << c.words[0];
        EXPECT_TRUE(record.common.done) << c.words[0];
        EXPECT_EQ(captured.out, c.output) << c.words[0];
        EXPECT_EQ(captured.err, "") << c.words[0];
        EXPECT_EQ(captured.messages, c.output) << c.words[0];
        // Only the third row names --footnotes; for that row this shows that options after -h were
        // not applied.
        EXPECT_EQ(record.extensions & HOEDOWN_EXT_FOOTNOTES, 0u) << "options after help are not looked at";
    }
}

struct SmartyCase {
    std::vector<const char*> words;
    int result;
    const char* output;
    // Standard output and standard error are both expected in full; the message log must hold the
    // output followed by the errors.
    const char* errors;
    void (*expect)(SmartyOptions&);
};

TEST(SmartyOptions, SmallerVocabularySameMessages) {
    // SmartyPants accepts -T, -i, -o, help, version and one file. Renderer-only options such as
    // -n, -t, --tables and --html-toc are refused with the same message form, and units must still
    // be at least 1.
    const SmartyCase cases[] = {
        {{}, 1, "", "", [](SmartyOptions&) {}},
        {{"-T", "-i", "9", "--output-unit", "3", "page.html"},
         1,
         "",
         "",
         [](SmartyOptions& o) {
             o.showTime = true;
             o.inputUnit = 9;
             o.outputUnit = 3;
             // As with the renderer, the file name may follow the options.
             o.inputFileName = "page.html";
         }},
        {{"--time", "--input-unit", "5", "-o7"},
         1,
         "",
         "",
         [](SmartyOptions& o) {
             // Long and short spellings mix freely, and -o7 takes its value from the rest of the
             // group.
             o.showTime = true;
             o.inputUnit = 5;
             o.outputUnit = 7;
         }},
        {{"-n", "3"}, 0, "", "Wrong option '-n' found.\n", [](SmartyOptions&) {}},
        {{"-t3"}, 0, "", "Wrong option '-t' found.\n", [](SmartyOptions&) {}},
        {{"--tables"}, 0, "", "Wrong option '--tables' found.\n", [](SmartyOptions&) {}},
        {{"--html-toc"}, 0, "", "Wrong option '--html-toc' found.\n", [](SmartyOptions&) {}},
        {{"-i", "0"}, 0, "", "Wrong option '-i' found.\n", [](SmartyOptions&) {}},
        {{"--output-unit"}, 0, "", "Wrong option '--output-unit' found.\n", [](SmartyOptions&) {}},
        {{"a", "b"}, 0, "", "Too many arguments.\n", [](SmartyOptions& o) { o.inputFileName = "a"; }},
        {{"-h"}, 0, SmartyHelp, "", [](SmartyOptions& o) { o.done = true; }},
        {{"--help"}, 0, SmartyHelp, "", [](SmartyOptions& o) { o.done = true; }},
        {{"-v"}, 0, Version, "", [](SmartyOptions& o) { o.done = true; }},
        {{"--version"}, 0, Version, "", [](SmartyOptions& o) { o.done = true; }},
    };
    for (const SmartyCase& c : cases) {
        std::string label;
        for (const char* word : c.words) label += std::string("«") + word + "» ";
        SmartyOptions record;
        record.programName = "my-smarty";
        Captured captured = Parse(c.words, SmartyShortOption, SmartyLongOption, record, "my-smarty");
        SmartyOptions expected;
        expected.programName = "my-smarty";
        c.expect(expected);
        EXPECT_EQ(captured.result, c.result) << label;
        EXPECT_EQ(Describe(record), Describe(expected)) << label;
        EXPECT_EQ(captured.out, c.output) << label;
        EXPECT_EQ(captured.err, c.errors) << label;
        // No row has both output and errors, so the order of the two in the log is not exercised
        // here.
        EXPECT_EQ(captured.messages, std::string(c.output) + c.errors) << label;
    }
}

// The named flags carry the published bit values of the engine's interface.
TEST(OptionTables, OptionsCarryThePublishedBits) {
    // Listed in ExtensionOptions order. 0x400 is absent, so the fourteen entries jump from 0x200
    // to 0x800.
    const std::uint32_t extensionBits[] = {0x1,  0x2,   0x4,   0x8,   0x10,   0x20,   0x40,
                                           0x80, 0x100, 0x200, 0x800, 0x1000, 0x2000, 0x4000};
    // The count 14 is written out, so entries added to ExtensionOptions are not checked here; the
    // union check in the next test still covers them.
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(ExtensionOptions[i].bit, extensionBits[i]) << i;
    // Counting bits, 0x7 holds three, 0x3F8 seven, 0x3800 three and 0x4000 one, fourteen in all.
    const std::uint32_t categoryMasks[] = {0x7, 0x3F8, 0x3800, 0x4000};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ExtensionCategories[i].mask, categoryMasks[i]) << i;
    const std::uint32_t htmlBits[] = {0x1, 0x2, 0x4, 0x8};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(HtmlFlagOptions[i].bit, htmlBits[i]) << i;
}

TEST(OptionTables, BitsAndCategoriesAgree) {
    std::uint32_t extensionBits = 0;
    for (const FlagOption& option : ExtensionOptions) {
        // x & (x - 1) clears the lowest set bit, so the result is zero only when at most one bit
        // is set: 0x10 & 0xF is 0, while 0x18 & 0x17 is 0x10.
        EXPECT_EQ(option.bit & (option.bit - 1), 0u) << option.option << " has exactly one bit";
        EXPECT_EQ(extensionBits & option.bit, 0u) << option.option << " shares a bit";
        extensionBits |= option.bit;
    }
    // 0x7FFF covers bits 0 to 14; without 0x400 that leaves fourteen bits, one per entry.
    EXPECT_EQ(extensionBits, 0x7FFFu & ~0x400u);
    std::uint32_t categoryBits = 0;
    for (const ExtensionCategory& category : ExtensionCategories) {
        // Categories must not overlap, and after the loop their union must equal the extensions'
        // union. So every extension falls in exactly one category, and no category holds a bit
        // that no extension has.
        EXPECT_EQ(categoryBits & category.mask, 0u) << category.option;
        categoryBits |= category.mask;
    }
    EXPECT_EQ(categoryBits, extensionBits);
}

}  // namespace
}  // namespace quillon
