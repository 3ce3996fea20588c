/*
 * Turns an argument vector into renderer or SmartyPants option records. ParseOptions walks the
 * entries and passes each short option, long option or plain argument to a handler. The handler
 * writes the record and reports how many entries it used. The renderer and SmartyPants handlers
 * try the shared options through CommonShortOption or CommonLongOption first, then their own. Name
 * tables map long option names to hoedown extension and HTML flag bits and also feed the help
 * text. Help, version and error text is formatted with FormatText and written through
 * WriteRunMessage.
 */
#include "MarkdownOptions.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "AsciiText.h"
#include "RunMessages.h"
#include "hoedown.h"

namespace quillon {

// Each entry maps one long option name to one extension bit. RendererLongOption matches the name
// exactly to set the bit, or after "no-" to clear it. The 14 passed to FindFlagOption must stay
// equal to this array's size.
const FlagOption ExtensionOptions[14] = {
    {"tables", HOEDOWN_EXT_TABLES, "Parse PHP-Markdown style tables."},
    {"fenced-code", HOEDOWN_EXT_FENCED_CODE, "Parse fenced code blocks."},
    {"footnotes", HOEDOWN_EXT_FOOTNOTES, "Parse footnotes."},
    {"autolink", HOEDOWN_EXT_AUTOLINK, "Automatically turn safe URLs into links."},
    {"strikethrough", HOEDOWN_EXT_STRIKETHROUGH, "Parse ~~stikethrough~~ spans."},
    {"underline", HOEDOWN_EXT_UNDERLINE, "Parse _underline_ instead of emphasis."},
    {"highlight", HOEDOWN_EXT_HIGHLIGHT, "Parse ==highlight== spans."},
    {"quote", HOEDOWN_EXT_QUOTE, "Render \"quotes\" as <q>quotes</q>."},
    {"superscript", HOEDOWN_EXT_SUPERSCRIPT, "Parse super^script."},
    {"math", HOEDOWN_EXT_MATH, "Parse TeX $$math$$ syntax, Kramdown style."},
    {"disable-intra-emphasis", HOEDOWN_EXT_NO_INTRA_EMPHASIS, "Disable emphasis_between_words."},
    {"space-headers", HOEDOWN_EXT_SPACE_HEADERS, "Require a space after '#' in headers."},
    {"math-explicit", HOEDOWN_EXT_MATH_EXPLICIT,
     "Instead of guessing by context, parse $inline math$ and $$always block math$$ (requires --math)."},
    {"disable-indented-code", HOEDOWN_EXT_DISABLE_INDENTED_CODE, "Don't parse indented code blocks."},
};

// "--all-" plus a category name ORs the whole mask into the extensions, and "--no-" plus the name
// clears it. The help text also uses each mask to list the extensions under their category.
const ExtensionCategory ExtensionCategories[4] = {
    {"block", HOEDOWN_EXT_BLOCK, "Block extensions"},
    {"span", HOEDOWN_EXT_SPAN, "Span extensions"},
    {"flags", HOEDOWN_EXT_FLAGS, "Other flags"},
    {"negative", HOEDOWN_EXT_NEGATIVE, "Negative flags"},
};

// These bits go to htmlFlags, not to the extensions. The 4 passed to FindFlagOption must match
// this size.
const FlagOption HtmlFlagOptions[4] = {
    {"skip-html", HOEDOWN_HTML_SKIP_HTML, "Strip all HTML tags."},
    {"escape", HOEDOWN_HTML_ESCAPE, "Escape all HTML."},
    {"hard-wrap", HOEDOWN_HTML_HARD_WRAP, "Render each linebreak as <br>."},
    {"xhtml", HOEDOWN_HTML_USE_XHTML, "Render XHTML."},
};

namespace {

const char VersionText[] = "Built with Hoedown 3.0.7.\n";

// Rows whose letter is 0 get six spaces in place of "  -x, ", so every long name starts in the
// same column.
struct HelpRow {
    char letter;  // 0: no short form
    const char* name;
    const char* description;
};

const HelpRow RendererHelpRows[] = {
    {'n', "max-nesting=N", "Maximum level of block nesting parsed. Default is 16."},
    {'t', "toc-level=N", "Maximum level for headers included in the TOC. Zero disables TOC (the default)."},
    {0, "html", "Render (X)HTML. The default."},
    {0, "html-toc", "Render the Table of Contents in (X)HTML."},
    {'T', "time", "Show time spent in rendering."},
    {'i', "input-unit=N", "Reading block size. Default is 1024."},
    {'o', "output-unit=N", "Writing block size. Default is 64."},
    {'h', "help", "Print this help text."},
    {'v', "version", "Print Hoedown version."},
};

const HelpRow SmartyHelpRows[] = {
    {'T', "time", "Show time spent in SmartyPants processing."},
    {'i', "input-unit=N", "Reading block size. Default is 1024."},
    {'o', "output-unit=N", "Writing block size. Default is 64."},
    {'h', "help", "Print this help text."},
    {'v', "version", "Print Hoedown version."},
};

// Shared by both help texts as their last paragraph.
const char ClosingParagraph[] =
    "When FILE is '-', read standard input. If no FILE was given, read standard input. Use '--' to signal end of "
    "option parsing. Exit status is 0 if no errors occurred, 1 with option parsing errors, 4 with memory allocation "
    "errors or 5 with I/O errors.\n\n";

#if defined(__GNUC__)
// Lets GCC check the arguments of each FormatText call against its format string.
__attribute__((format(printf, 1, 2)))
#endif
std::string
FormatText(const char* format, ...) {
    // The list is walked twice: once to measure the text and once to write it, so the measuring
    // pass uses a copy.
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // With a null buffer and size 0, vsnprintf only counts the characters. A result of 0 or below
    // (empty text or a format error) leaves the string empty.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // One extra byte makes room for the terminator that vsnprintf always writes. The next
        // resize drops it again.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

void AppendHelpRows(std::string& text, const HelpRow* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Both branches are six characters wide; for example, 'n' gives "  -n, ".
        text += rows[i].letter ? FormatText("  -%c, ", rows[i].letter) : std::string(6, ' ');
        // The name is padded to 13 columns, so "max-nesting=N" (exactly 13) and "input-unit=N"
        // (12) line up with their descriptions.
        text += FormatText("--%-13s  %s\n", rows[i].name, rows[i].description);
    }
}

void WrongShortOption(char option) {
    WriteRunMessage(RunStream::Error, FormatText("Wrong option '-%c' found.\n", option));
}

void WrongLongOption(const char* name) {
    WriteRunMessage(RunStream::Error, FormatText("Wrong option '--%s' found.\n", name));
}

// A base-10 signed 32-bit number (leading white space, optional sign,
// digits) with nothing left over behind it. An empty text reads as 0; a text
// without digits is no number.
bool ReadNumber(const char* text, std::int32_t& number) {
    // A missing value, such as an option given as the last entry, is no number.
    if (!text) return false;
    const std::string_view view(text);
    if (view.empty()) {
        number = 0;
        return true;
    }
    const DecimalPrefix prefix = ReadDecimalPrefix(view);
    // Anything left behind the digits refuses the text; for example, "12x" stops at 2 of 3 bytes.
    if (!prefix.hasDigits || prefix.end != view.size() || !FitsInt32(prefix.value)) return false;
    number = static_cast<std::int32_t>(prefix.value);
    return true;
}

// Numbers accepted for the input unit, output unit and max nesting.
bool IsUnitValue(std::int32_t number) {
    // Accepts 1 up to 1 << 24, which is 16777216 bytes.
    return number >= 1 && number <= MaxBufferUnit;
}
bool IsNestingValue(std::int32_t number) {
    return number >= 1;
}

const FlagOption* FindFlagOption(const FlagOption* table, std::size_t count, const char* name) {
    // Exact comparison, and the first entry that matches wins.
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].option, name) == 0) return &table[i];
    return nullptr;
}

const ExtensionCategory* FindCategory(const char* name) {
    for (const ExtensionCategory& category : ExtensionCategories)
        if (std::strcmp(category.option, name) == 0) return &category;
    return nullptr;
}

bool StartsWith(const char* text, const char* prefix) {
    // Compares only the prefix's length, so "all-span" starts with "all-".
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Handles the options both runs share: help (through `printHelp`), version,
// time, input and output unit. Returns -1 when the option is none of them.
int CommonShortOption(char option, const char* value, SmartyOptions& options, void (*printHelp)(const char*)) {
    // The value is read before the switch for every option, but only 'i' and 'o' look at the
    // result.
    std::int32_t number = 0;
    bool valid = ReadNumber(value, number);
    switch (option) {
        case 'h':
            printHelp(options.programName);
            options.done = true;
            // Returning 0 stops the walk; `done` tells the caller the run ends without work.
            return 0;
        case 'v':
            WriteRunMessage(RunStream::Output, VersionText);
            options.done = true;
            return 0;
        case 'T':
            options.showTime = true;
            return 1;
        case 'i':
        case 'o':
            // A bad number breaks out of the switch into WrongShortOption. For example, "-i0" is
            // refused because 0 is below 1.
            if (!valid || !IsUnitValue(number)) break;
            (option == 'i' ? options.inputUnit : options.outputUnit) = static_cast<std::uint32_t>(number);
            return 2;
        default:
            // -1 lets the caller try its own options.
            return -1;
    }
    WrongShortOption(option);
    return 0;
}

int CommonLongOption(const char* name, const char* next, SmartyOptions& options, void (*printHelp)(const char*)) {
    if (std::strcmp(name, "help") == 0) {
        printHelp(options.programName);
        options.done = true;
        return 0;
    }
    if (std::strcmp(name, "version") == 0) {
        WriteRunMessage(RunStream::Output, VersionText);
        options.done = true;
        return 0;
    }
    if (std::strcmp(name, "time") == 0) {
        options.showTime = true;
        return 1;
    }
    bool inputUnit = std::strcmp(name, "input-unit") == 0;
    if (inputUnit || std::strcmp(name, "output-unit") == 0) {
        std::int32_t number = 0;
        // A bad number here returns -1, not an error, so the caller falls through to its own names
        // and ends in WrongLongOption.
        if (ReadNumber(next, number) && IsUnitValue(number)) {
            (inputUnit ? options.inputUnit : options.outputUnit) = static_cast<std::uint32_t>(number);
            return 2;
        }
    }
    return -1;
}

}  // namespace

int ParseOptions(int argc, const char* const* argv, ShortOptionHandler shortHandler, LongOptionHandler longHandler,
                 ArgumentHandler argumentHandler, void* record) {
    // `k` counts plain arguments, so PlainArgument can tell the first from any later one.
    int k = 0;
    int i = 1;
    while (i < argc) {
        const char* entry = argv[i];
        // A lone "-" is not an option and goes to the argument handler.
        if (entry[0] == '-' && entry[1] != '\0') {
            const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
            // After "--" every remaining entry is a plain argument, marked forced, even if it
            // begins with "-".
            if (entry[1] == '-' && entry[2] == '\0') {
                for (int j = i + 1; j < argc; ++j)
                    if (!argumentHandler(k++, argv[j], true, record)) return 0;
                return 1;
            }
            if (entry[1] == '-') {
                // A result of 2 skips the name entry and the value entry after it.
                int used = longHandler(entry + 2, next, record);
                if (used == 0) return 0;
                i += used;
                continue;
            }
            // Characters of one entry are options in turn. For example, in "-Ti8", 'T' returns 1,
            // then 'i' gets the value "8" from the rest of the entry, returns 2 and ends the
            // entry.
            for (const char* p = entry + 1; *p; ++p) {
                bool valueIsNext = p[1] == '\0';
                int result = shortHandler(*p, valueIsNext ? next : p + 1, record);
                if (result == 0) return 0;
                if (result == 2) {
                    // Only when the option was the entry's last character was its value the next
                    // entry, which is then skipped too.
                    if (valueIsNext) ++i;
                    break;
                }
            }
            ++i;
        } else {
            if (!argumentHandler(k, entry, false, record)) return 0;
            ++k;
            ++i;
        }
    }
    return 1;
}

int RendererShortOption(char option, const char* value, void* record) {
    RendererOptions& options = *static_cast<RendererOptions*>(record);
    int result = CommonShortOption(option, value, options.common, PrintRendererHelp);
    if (result >= 0) return result;
    std::int32_t number = 0;
    bool valid = ReadNumber(value, number);
    // Max nesting needs a number of at least 1; otherwise it is reported as a wrong option.
    if (option == 'n' && valid && IsNestingValue(number)) {
        options.maxNesting = static_cast<std::uint32_t>(number);
        return 2;
    }
    // The TOC level takes any 32-bit number; an empty value reads as 0, which disables the TOC.
    if (option == 't' && valid) {
        options.tocLevel = number;
        return 2;
    }
    WrongShortOption(option);
    return 0;
}

int RendererLongOption(const char* name, const char* next, void* record) {
    RendererOptions& options = *static_cast<RendererOptions*>(record);
    int result = CommonLongOption(name, next, options.common, PrintRendererHelp);
    if (result >= 0) return result;

    std::int32_t number = 0;
    // Named options are tried in a fixed order: numbers, renderer kind, "all-" categories, single
    // extensions, HTML flags, then "no-" forms. A name no step claims is reported at the end.
    if (std::strcmp(name, "max-nesting") == 0 && ReadNumber(next, number) && IsNestingValue(number)) {
        options.maxNesting = static_cast<std::uint32_t>(number);
        return 2;
    }
    if (std::strcmp(name, "toc-level") == 0 && ReadNumber(next, number)) {
        options.tocLevel = number;
        return 2;
    }
    if (std::strcmp(name, "html") == 0) {
        options.kind = RendererKind::Html;
        return 1;
    }
    if (std::strcmp(name, "html-toc") == 0) {
        options.kind = RendererKind::HtmlToc;
        return 1;
    }
    if (StartsWith(name, "all-")) {
        // For example, "all-span" ORs HOEDOWN_EXT_SPAN into the extensions. An unknown category
        // falls through to the lookups below.
        if (const ExtensionCategory* category = FindCategory(name + 4)) {
            options.extensions |= category->mask;
            return 1;
        }
    }
    if (const FlagOption* extension = FindFlagOption(ExtensionOptions, 14, name)) {
        options.extensions |= extension->bit;
        return 1;
    }
    if (const FlagOption* flag = FindFlagOption(HtmlFlagOptions, 4, name)) {
        options.htmlFlags |= flag->bit;
        return 1;
    }
    // For example, "no-tables" clears one extension bit, "no-span" clears a category mask, and
    // "no-escape" clears an HTML flag.
    if (StartsWith(name, "no-")) {
        const char* rest = name + 3;
        if (const ExtensionCategory* category = FindCategory(rest)) {
            options.extensions &= ~category->mask;
            return 1;
        }
        if (const FlagOption* extension = FindFlagOption(ExtensionOptions, 14, rest)) {
            options.extensions &= ~extension->bit;
            return 1;
        }
        if (const FlagOption* flag = FindFlagOption(HtmlFlagOptions, 4, rest)) {
            options.htmlFlags &= ~flag->bit;
            return 1;
        }
    }
    WrongLongOption(name);
    return 0;
}

int SmartyShortOption(char option, const char* value, void* record) {
    SmartyOptions& options = *static_cast<SmartyOptions*>(record);
    // SmartyPants runs know only the shared options; every other option stops the walk.
    int result = CommonShortOption(option, value, options, PrintSmartyHelp);
    if (result >= 0) return result;
    WrongShortOption(option);
    return 0;
}

int SmartyLongOption(const char* name, const char* next, void* record) {
    SmartyOptions& options = *static_cast<SmartyOptions*>(record);
    int result = CommonLongOption(name, next, options, PrintSmartyHelp);
    if (result >= 0) return result;
    WrongLongOption(name);
    return 0;
}

// A RendererOptions begins with its SmartyOptions, so a pointer to either
// record points to a SmartyOptions.
static_assert(std::is_standard_layout<RendererOptions>::value && offsetof(RendererOptions, common) == 0,
              "RendererOptions must start with its SmartyOptions");

int PlainArgument(int index, const char* text, bool forced, void* record) {
    SmartyOptions& options = *static_cast<SmartyOptions*>(record);
    // Only the first plain argument is taken. A second one stops the walk with an error, even when
    // the first was "-".
    if (index != 0) {
        WriteRunMessage(RunStream::Error, "Too many arguments.\n");
        return 0;
    }
    // An unforced "-" keeps standard input. After "--" the same text is taken as a file name.
    if (std::strcmp(text, "-") == 0 && !forced) return 1;
    options.inputFileName = text;
    return 1;
}

void PrintRendererHelp(const char* programName) {
    std::string text = FormatText("Usage: %s [OPTION]... [FILE]\n\n", programName);
    text +=
        "Process the Markdown in FILE (or standard input) and render it to standard output, using the Hoedown "
        "library. Parsing and rendering can be customized through the options below. The default is to parse pure "
        "markdown and output HTML.\n\n";
    text += "Main options:\n";
    AppendHelpRows(text, RendererHelpRows, sizeof RendererHelpRows / sizeof RendererHelpRows[0]);
    text += "\n";
    for (const ExtensionCategory& category : ExtensionCategories) {
        // Prints a heading such as "Block extensions (--all-block):", then each extension whose
        // bit lies inside that category's mask.
        text += FormatText("%s (--%s%s):\n", category.label, "all-", category.option);
        for (const FlagOption& extension : ExtensionOptions)
            if (extension.bit & category.mask)
                text += FormatText("      --%-13s  %s\n", extension.option, extension.description);
        text += "\n";
    }
    text += "HTML-specific options:\n";
    for (const FlagOption& flag : HtmlFlagOptions)
        text += FormatText("      --%-13s  %s\n", flag.option, flag.description);
    text += "\n";
    text +=
        "Flags and extensions can be negated by prepending 'no' to them, as in '--no-tables', '--no-span' or "
        "'--no-escape'. Options are processed in order, so in case of contradictory options the last specified "
        "stands.\n\n";
    text += ClosingParagraph;
    WriteRunMessage(RunStream::Output, text);
}

void PrintSmartyHelp(const char* programName) {
    std::string text = FormatText("Usage: %s [OPTION]... [FILE]\n\n", programName);
    text +=
        "Apply SmartyPants smart punctuation to the HTML in FILE (or standard input), and output the resulting HTML "
        "to standard output.\n\n";
    text += "Main options:\n";
    // Only the shared rows are printed, because these are the only options SmartyShortOption and
    // SmartyLongOption accept.
    AppendHelpRows(text, SmartyHelpRows, sizeof SmartyHelpRows / sizeof SmartyHelpRows[0]);
    text += "\n";
    text += "Options are processed in order, so in case of contradictory options the last specified stands.\n\n";
    text += ClosingParagraph;
    WriteRunMessage(RunStream::Output, text);
}

}  // namespace quillon
