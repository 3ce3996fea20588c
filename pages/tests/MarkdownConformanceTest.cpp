// Conformance of the Markdown engine against the shared cases in
// <QUILLON_SHARED_DIR>/conformance/markdown/<group>/<case>/ (input.md,
// args.txt, expected.html, expected-smartypants.html). Each case is rendered
// through RunRenderer with the words of args.txt, the input read whole as the
// page builder hands it over; SmartyPants runs over expected.html, so that its
// result is judged apart from the renderer's. A case passes when both match
// byte for byte. Every group prints its pass rates and must pass every case.
// Without the shared folder
// the tests are skipped.
//
// Usage (from the build directory):
//   pages/tests/pages_tests --gtest_filter='MarkdownConformance*'        all groups
//   pages/tests/pages_tests --gtest_filter='*Conformance*/micro'         one group
//   QUILLON_CONFORMANCE_VERBOSE=1 ...    lists every failing case's path and what failed
//   QUILLON_CONFORMANCE_CASE=autolink_0  only the cases whose name contains the text
//   QUILLON_CONFORMANCE_DIFF=1 ...       for each failing case (narrow it with
//                                        QUILLON_CONFORMANCE_CASE) prints expected and
//                                        actual output around the first difference
//   QUILLON_SHARED_DIR=/path ...         another shared folder
// One case by hand, with the tool that runs the same code:
//   quillon-render $(cat CASE/args.txt) CASE/input.md | diff CASE/expected.html -
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "MarkdownRun.h"

#ifndef QUILLON_SHARED_DIR
#define QUILLON_SHARED_DIR ""
#endif

namespace quillon {
namespace {

namespace fs = std::filesystem;

struct ConformanceGroup {
    const char* name;
    double requiredRate;  // share of cases that must pass
};

void PrintTo(const ConformanceGroup& group, std::ostream* stream) {
    *stream << group.name;
}

const ConformanceGroup Groups[] = {
    {"features", 1.0}, {"classic", 1.0}, {"micro", 1.0}, {"random", 1.0}, {"realworld", 1.0},
};

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path CasesFolder() {
    std::string shared = Environment("QUILLON_SHARED_DIR");
    if (shared.empty()) shared = QUILLON_SHARED_DIR;
    return (fs::path(shared) / "conformance" / "markdown").lexically_normal();
}

bool ReadFileBytes(const fs::path& path, std::string& content) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return false;
    content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The renderer's output for `source` under the option words, and in
// `messages` what the run wrote; "" and status -1 when the run produced
// nothing.
std::string Render(const std::string& source, const std::vector<std::string>& words, int& status,
                   std::string& messages) {
    std::vector<const char*> argv{"hoedown"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    MarkdownRunSlots slots;
    status = slots.Render(source.c_str(), static_cast<int>(argv.size()), argv.data());
    messages = slots.RunMessages();
    if (!slots.RenderedHtml()) {
        status = -1;
        return "";
    }
    return slots.RenderedHtml();
}

std::string ApplySmartypants(const std::string& html) {
    const char* argv[] = {"smartypants"};
    MarkdownRunSlots slots;
    slots.Smarten(html.c_str(), 1, argv);
    return slots.SmartyHtml() ? slots.SmartyHtml() : "";
}

void PrintDifference(const char* what, const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    std::size_t from = at > 300 ? at - 300 : 0;
    std::printf("  %s differs at byte %zu (expected %zu bytes, got %zu)\n", what, at, expected.size(), actual.size());
    std::printf("  --- expected from byte %zu:\n%s\n", from, expected.substr(from, 600).c_str());
    std::printf("  --- actual from byte %zu:\n%s\n  ---\n", from, actual.substr(from, 600).c_str());
}

struct GroupResult {
    int cases = 0;
    int rendered = 0;  // renderer output matched
    int smarty = 0;    // SmartyPants output matched
    int passed = 0;    // both
};

class MarkdownConformance : public testing::TestWithParam<ConformanceGroup> {};

TEST_P(MarkdownConformance, GroupPassesItsShareOfCases) {
    const ConformanceGroup& group = GetParam();
    fs::path folder = CasesFolder() / group.name;
    std::error_code error;
    if (!fs::is_directory(folder, error)) GTEST_SKIP() << "no conformance cases in " << folder;

    std::vector<fs::path> cases;
    std::string filter = Environment("QUILLON_CONFORMANCE_CASE");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_directory() && entry.path().filename().string().find(filter) != std::string::npos)
            cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    if (cases.empty()) GTEST_SKIP() << "no case matches";

    bool verbose = !Environment("QUILLON_CONFORMANCE_VERBOSE").empty();
    bool diff = !Environment("QUILLON_CONFORMANCE_DIFF").empty();
    GroupResult result;
    for (const fs::path& path : cases) {
        std::string input, args, expected, expectedSmarty;
        bool complete = ReadFileBytes(path / "input.md", input) && ReadFileBytes(path / "args.txt", args) &&
                        ReadFileBytes(path / "expected.html", expected) &&
                        ReadFileBytes(path / "expected-smartypants.html", expectedSmarty);
        ++result.cases;
        if (!complete) {
            std::printf("INCOMPLETE %s\n", path.string().c_str());
            continue;
        }
        // The output slots hold zero-terminated texts: what a run hands over
        // ends at the first zero byte.  The reference's SmartyPants copies one
        // byte past its input when a verbatim element or comment runs to the
        // end, and that byte (a zero) stands in some expected files.
        expected = expected.substr(0, expected.find('\0'));
        expectedSmarty = expectedSmarty.substr(0, expectedSmarty.find('\0'));
        int status = 0;
        std::string messages;
        std::string html = Render(input, SplitWords(args), status, messages);
        std::string smarty = ApplySmartypants(expected);
        bool renderOk = status == 0 && html == expected;
        bool smartyOk = smarty == expectedSmarty;
        result.rendered += renderOk;
        result.smarty += smartyOk;
        result.passed += renderOk && smartyOk;
        if (!renderOk || !smartyOk) {
            if (verbose || diff)
                std::printf("FAIL %s%s%s\n", path.string().c_str(), renderOk ? "" : " [render]",
                            smartyOk ? "" : " [smartypants]");
            if (diff && !renderOk) {
                if (status != 0) std::printf("  status %d: %s", status, messages.c_str());
                PrintDifference("render", expected, html);
            }
            if (diff && !smartyOk) PrintDifference("smartypants", expectedSmarty, smarty);
        }
    }

    auto percent = [&](int count) { return 100.0 * count / result.cases; };
    std::printf("%s: %d/%d cases pass (%.2f%%); renderer %d (%.2f%%), smartypants %d (%.2f%%)\n", group.name,
                result.passed, result.cases, percent(result.passed), result.rendered, percent(result.rendered),
                result.smarty, percent(result.smarty));
    double rate = static_cast<double>(result.passed) / result.cases;
    EXPECT_GE(rate, group.requiredRate) << group.name << ": " << result.passed << " of " << result.cases
                                        << " cases pass; set QUILLON_CONFORMANCE_VERBOSE=1 to list the failures";
}

INSTANTIATE_TEST_SUITE_P(, MarkdownConformance, testing::ValuesIn(Groups),
                         [](const testing::TestParamInfo<ConformanceGroup>& info) { return info.param.name; });

}  // namespace
}  // namespace quillon
