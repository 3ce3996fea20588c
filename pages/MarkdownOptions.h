// Command-line style options of the Markdown runs: a generic walker over an
// argument vector, the renderer's and SmartyPants' option records with their
// handlers, the tables that map option names to engine flag bits, and the
// help texts.
//
// Every text written here (help, version, errors) goes through
// WriteRunMessage, so it reaches the real stream and RunMessages.
#pragma once

#include <cstdint>

namespace quillon {

// The part shared by both runs; PlainArgument works on it alone.
struct SmartyOptions {
    const char* programName = "";
    bool done = false;  // help or version printed: the run ends without work
    bool showTime = false;
    std::uint32_t inputUnit = 1024;
    std::uint32_t outputUnit = 64;
    const char* inputFileName = nullptr;  // none: standard input
};

enum class RendererKind { Html = 0, HtmlToc = 1 };

// Starts with a SmartyOptions so that a pointer to the record is also a
// pointer to its common part (the type stays standard-layout).
struct RendererOptions {
    SmartyOptions common;
    RendererKind kind = RendererKind::Html;
    std::int32_t tocLevel = 0;
    std::uint32_t htmlFlags = 0;
    std::uint32_t extensions = 0;
    std::uint32_t maxNesting = 16;
};

// Handlers get the record ParseOptions was given, untouched.
// Short: 0 stops the walk, 1 used the character alone, 2 used the value text.
using ShortOptionHandler = int (*)(char option, const char* value, void* record);
// Long: 0 stops the walk, else the number of entries used (1 or 2).
using LongOptionHandler = int (*)(const char* name, const char* next, void* record);
// Plain argument: 0 stops the walk, 1 goes on. `forced` after "--".
using ArgumentHandler = int (*)(int index, const char* text, bool forced, void* record);

// Walks entries 1..argc-1. Returns 1 when the whole vector was walked, 0 when
// a handler stopped the walk.
int ParseOptions(int argc, const char* const* argv, ShortOptionHandler shortHandler, LongOptionHandler longHandler,
                 ArgumentHandler argumentHandler, void* record);

int RendererShortOption(char option, const char* value, void* record);  // record: RendererOptions
int RendererLongOption(const char* name, const char* next, void* record);
int SmartyShortOption(char option, const char* value, void* record);  // record: SmartyOptions
int SmartyLongOption(const char* name, const char* next, void* record);
// Either record: uses only the common SmartyOptions part.
int PlainArgument(int index, const char* text, bool forced, void* record);

// Units and the max nesting must be at least 1, and units at most this many
// bytes: anything else is refused as a wrong option, so that no run asks the
// engine for an impossible buffer.
constexpr std::int32_t MaxBufferUnit = 1 << 24;

struct FlagOption {
    const char* option;
    std::uint32_t bit;
    const char* description;
};

struct ExtensionCategory {
    const char* option;
    std::uint32_t mask;
    const char* label;
};

extern const FlagOption ExtensionOptions[14];
extern const ExtensionCategory ExtensionCategories[4];
extern const FlagOption HtmlFlagOptions[4];

void PrintRendererHelp(const char* programName);
void PrintSmartyHelp(const char* programName);

}  // namespace quillon
