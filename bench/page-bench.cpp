// page-bench: the cost of BuildMarkdownPage against the engine's own render.
//
//   page-bench --plugin-folder DIR [--repeat N] [--memory 0|1] DOCUMENT
//
// The settings are DIR/quillon.ini (its "HoedownArgs" and "CSS" apply), the
// template DIR/markdown/loader.html. Timing mode (the default) builds the
// page N times with "UseSmartypants" 0 and 1, alternating with the engine
// rendering the same text under the same options (plus the SmartyPants pass
// for 1), and prints the medians and their ratio. With --memory S it builds
// the page once with "UseSmartypants" S and prints the process's peak
// resident size against the document's size; run it as a process of its own.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "MarkdownOptions.h"
#include "MarkdownPage.h"
#include "MarkdownRun.h"
#include "SettingsStore.h"
#include "TextLoading.h"
#include "hoedown.h"

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since `start`, in seconds, read from the steady clock so that a change of the
// system time during a round cannot skew it.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of every thread of the process, so work a page build spreads over several threads
// counts in full; tv_sec 2 and tv_nsec 500000000, for example, give 2.5.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Wall and processor time of one measured step.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Both clocks start when the stopwatch is constructed, and Read never resets them, so each
// measured step builds a fresh stopwatch just before it.
struct Stopwatch {
    Clock::time_point wallStart = Clock::now();
    double cpuStart = ProcessCpuSeconds();
    Timing Read() const { return {SecondsSince(wallStart), ProcessCpuSeconds() - cpuStart}; }
};

// Takes the samples by value so sorting leaves the caller's vector alone; with an even count it
// picks the upper middle value (4 samples give index 2), and it needs at least one sample, which
// repeat >= 1 guarantees.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// High-water mark of the process's resident memory since it started; it never falls, so a reading
// after the build also covers everything done before it.
long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;  // kilobytes on Linux
}

// The engine alone: one render of `text` under the options of "HoedownArgs",
// optionally followed by the SmartyPants pass. Returns the time taken and
// the output size through `outputSize`.
Timing TimeEngine(const RendererOptions& options, const std::string& text, bool smartypants, std::size_t& outputSize) {
    // The engine sees the text only up to its first NUL byte, if there is one: "ab\0cd" renders
    // the 2 bytes "ab".
    const std::size_t length = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    // The clock starts before the renderer and document objects exist, so their creation and
    // freeing fall inside the engine's time.
    const Stopwatch watch;
    // The Html kind uses the HTML flags and TOC level of the options; any other kind gets the
    // renderer that writes only the table of contents.
    hoedown_renderer* renderer =
        options.kind == RendererKind::Html
            ? hoedown_html_renderer_new(static_cast<hoedown_html_flags>(options.htmlFlags), options.tocLevel)
            : hoedown_html_toc_renderer_new(options.tocLevel);
    hoedown_document* document =
        hoedown_document_new(renderer, static_cast<hoedown_extensions>(options.extensions), options.maxNesting);
    // The output buffer grows in steps of the options' output unit, which is part of what the
    // measurement covers.
    hoedown_buffer* html = hoedown_buffer_new(options.common.outputUnit);
    hoedown_document_render(document, html, reinterpret_cast<const uint8_t*>(text.data()), length);
    hoedown_document_free(document);
    hoedown_html_renderer_free(renderer);
    // Without SmartyPants the reported size is the rendered HTML's; with it, the size of the
    // pass's own output, which replaces it.
    outputSize = html->size;
    if (smartypants) {
        // The SmartyPants pass reads the rendered HTML and writes a fresh buffer, so its work and
        // its allocation count in the engine's time.
        hoedown_buffer* smart = hoedown_buffer_new(64);
        hoedown_html_smartypants(smart, html->data, html->size);
        outputSize = smart->size;
        hoedown_buffer_free(smart);
    }
    hoedown_buffer_free(html);
    return watch.Read();
}

// Changes the value in the settings store held in memory, creating the Markdown section and the
// key when absent, so the next BuildMarkdownPage sees it.
void SetUseSmartypants(bool on) {
    TheSettingsStore().file.FindOrAddSection("Markdown").FindOrAddValue("UseSmartypants") = on ? "1" : "0";
}

// Parses the command line and loads the settings, then either measures memory once or times engine
// and page for both SmartyPants values; returns 2 on bad usage or unreadable input, 0 when the
// figures were printed.
int RunBenchmark(int argc, char** argv) {
    std::string pluginFolder;
    std::string documentPath;
    int repeat = 5;
    int memoryMode = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--plugin-folder" && i + 1 < argc) {
            pluginFolder = argv[++i];
        } else if (argument == "--repeat" && i + 1 < argc) {
            // A value below 1 or one that is not a number (atoi gives 0) becomes 1 round.
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--memory" && i + 1 < argc) {
            // Any nonzero number selects 1, while 0 or a non-number selects 0; -1 leaves the
            // memory mode off.
            memoryMode = std::atoi(argv[++i]) != 0 ? 1 : 0;
        } else {
            // Every other word is taken as the document, including an option given last without
            // its value; the last such word wins.
            documentPath = argument;
        }
    }
    if (pluginFolder.empty() || documentPath.empty()) {
        std::fprintf(stderr, "Usage: page-bench --plugin-folder DIR [--repeat N] [--memory 0|1] DOCUMENT\n");
        return 2;
    }
    // A trailing slash lets file names be appended straight to the folder, as "quillon.ini" is
    // below.
    if (pluginFolder.back() != '/') pluginFolder += '/';
    // Set before anything is built, so the page builder takes its template and settings from this
    // folder.
    SetPluginFolder(Utf8ToUtf16(pluginFolder));
    if (!TheSettingsStore().file.Load(Utf8ToUtf16(pluginFolder + "quillon.ini"))) {
        std::fprintf(stderr, "page-bench: cannot read %squillon.ini\n", pluginFolder.c_str());
        return 2;
    }
    const std::u16string document = Utf8ToUtf16(documentPath);
    std::error_code sizeError;
    // With an error code, file_size reports failure through sizeError instead of throwing; an
    // empty document is refused as well, because the memory ratio divides by its size.
    const double documentSize = static_cast<double>(std::filesystem::file_size(documentPath, sizeError));
    if (sizeError || documentSize <= 0) {
        std::fprintf(stderr, "page-bench: cannot read %s\n", documentPath.c_str());
        return 2;
    }
    // The same option string the page builder applies; it is printed so each result shows the
    // options it was measured with.
    const std::string hoedownArgs = TheSettingsStore().file.GetSection("Markdown").GetValue("HoedownArgs");
    std::printf("document: %s, %.1f MB\nHoedownArgs: %s\n", documentPath.c_str(), documentSize / 1e6,
                hoedownArgs.c_str());

    // In memory mode there is exactly one build; the first reading already holds the cost of
    // loading the settings, so the second minus the first approximates the build's own growth.
    if (memoryMode >= 0) {
        SetUseSmartypants(memoryMode == 1);
        const long before = PeakResidentBytes();
        const std::size_t pageUnits = BuildMarkdownPage(document).size();
        const long peak = PeakResidentBytes();
        std::printf("UseSmartypants=%d: page %.1f MB (UTF-16), peak resident %.1f MB (%.1f MB before the build)\n",
                    memoryMode, pageUnits * 2 / 1e6, peak / 1e6, before / 1e6);
        std::printf("peak resident / document size: %.2f\n", peak / documentSize);
        return 0;
    }

    // The engine is given options parsed from HoedownArgs with the same option handlers as a
    // "hoedown" run, so it renders what the page builder renders.
    RendererOptions options;
    options.common.programName = "hoedown";
    const std::vector<std::string> words = SplitHoedownArgs(hoedownArgs);
    // Slot 0 holds the program name the parser expects first; the pointers stay valid as long as
    // `words` does.
    std::vector<const char*> vector{"hoedown"};
    for (const std::string& word : words) vector.push_back(word.c_str());
    bool usable = false;
    {
        const MarkdownRunSlots slots;  // the walk writes to the runs' message log
        // Usable only when parsing returned nonzero and did not mark the run as done; the slots
        // live only for the parse, inside this block.
        usable = ParseOptions(static_cast<int>(vector.size()), vector.data(), RendererShortOption, RendererLongOption,
                              PlainArgument, &options) != 0 &&
                 !options.common.done;
    }
    if (!usable) {
        std::fprintf(stderr, "page-bench: the HoedownArgs of the settings are not usable for a render\n");
        return 2;
    }
    // The engine is timed on the same UTF-8 text that BuildMarkdownPage reads from the document.
    const std::string text = ReadTextFileAsUtf8(document);

    // First without the SmartyPants pass, then with it; the setting is changed before each series,
    // so the page builder follows the engine's choice.
    for (const bool smartypants : {false, true}) {
        SetUseSmartypants(smartypants);
        std::vector<double> engineWall, engineCpu, pageWall, pageCpu;
        std::size_t outputSize = 0;
        std::size_t pageUnits = 0;
        // One unmeasured run of each first, so first-use allocations and file caching stay out of
        // the medians.
        TimeEngine(options, text, smartypants, outputSize);  // warm-up
        BuildMarkdownPage(document);
        // Engine and page alternate within each round, so a change in machine load during the run
        // affects both series alike.
        for (int round = 0; round < repeat; ++round) {
            // `outputSize` is overwritten each round; the last round's value is the one printed.
            const Timing engine = TimeEngine(options, text, smartypants, outputSize);
            engineWall.push_back(engine.wall);
            engineCpu.push_back(engine.cpu);
            const Stopwatch watch;
            pageUnits = BuildMarkdownPage(document).size();
            const Timing page = watch.Read();
            pageWall.push_back(page.wall);
            pageCpu.push_back(page.cpu);
        }
        std::printf("UseSmartypants=%d (%.1f MB of HTML, %.1f MB UTF-16 page), medians of %d:\n", smartypants ? 1 : 0,
                    outputSize / 1e6, pageUnits * 2 / 1e6, repeat);
        std::printf("  engine %-22s wall %7.1f ms, cpu %7.1f ms\n", smartypants ? "render + SmartyPants" : "render",
                    Median(engineWall) * 1e3, Median(engineCpu) * 1e3);
        std::printf("  %-29s wall %7.1f ms, cpu %7.1f ms\n", "BuildMarkdownPage", Median(pageWall) * 1e3,
                    Median(pageCpu) * 1e3);
        // Ratios of the medians: a page median of 120 ms against an engine median of 100 ms prints
        // 1.200.
        std::printf("  BuildMarkdownPage / engine: wall %.3f, cpu %.3f\n", Median(pageWall) / Median(engineWall),
                    Median(pageCpu) / Median(engineCpu));
    }
    return 0;
}

}  // namespace
}  // namespace quillon

// An exception from the benchmark turns into a message and exit code 1, apart from the 2 used for
// bad usage.
int main(int argc, char** argv) {
    try {
        return quillon::RunBenchmark(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "page-bench: %s\n", failure.what());
        return 1;
    }
}
