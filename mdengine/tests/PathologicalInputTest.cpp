// Inputs of about 1 MB that a careless parser would take quadratic time or
// more on (deep nesting, openers that never close, long backtick runs, nested
// brackets, HTML blocks whose end is not at a line start): each must render,
// with and without every extension, and pass through SmartyPants within a
// generous time.  The cases live in pathological-inputs.txt.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RenderMarkdown.h"
#include "hoedown.h"

#ifndef MDENGINE_PATHOLOGICAL_INPUTS
// The default name is a relative path, so the table is looked up from the working directory unless
// the build defines MDENGINE_PATHOLOGICAL_INPUTS.
#define MDENGINE_PATHOLOGICAL_INPUTS "pathological-inputs.txt"
#endif

namespace {

// The target size is 1 << 20 = 1,048,576 bytes; BuildInput only fits whole opener and closer
// copies, so an input can come out a few bytes shorter.
constexpr size_t kInputSize = 1 << 20;
constexpr double kSecondsAllowed = 5.0;  // linear work takes well under 0.2 s
constexpr unsigned kAllExtensions = HOEDOWN_EXT_BLOCK | HOEDOWN_EXT_SPAN | HOEDOWN_EXT_FLAGS;

// One table row: head is written once, then opener repeated N times, middle once, and closer
// repeated the same N times.
struct PathologicalCase {
    std::string name, head, opener, middle, closer;
};

void PrintTo(const PathologicalCase& c, std::ostream* stream) {
    *stream << c.name;
}

// A backslash takes the next character literally, except that backslash-n becomes a line feed; so
// a backslash before a tab or another backslash yields that character, and a lone backslash at the
// end of the field is kept as it is.
std::string Unescape(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            i++;
            text += field[i] == 'n' ? '\n' : field[i];
        } else {
            text += field[i];
        }
    }
    return text;
}

// Rows are tab-separated; blank lines and lines starting with '#' are skipped. Rows with fewer
// than five fields get empty strings for the missing ones, and extra fields are dropped. If the
// file cannot be opened, the first getline fails and the result is empty.
std::vector<PathologicalCase> ReadCases() {
    std::vector<PathologicalCase> cases;
    std::ifstream file(MDENGINE_PATHOLOGICAL_INPUTS);
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(Unescape(field));
        fields.resize(5);
        cases.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return cases;
}

// Example: head "x", opener "[", middle "", closer "]", size 1048576: fixed is 1, repeats is
// 1048575 / 2 = 524287, and the input is 1 + 524287 * 2 = 1048575 bytes.
std::string BuildInput(const PathologicalCase& c, size_t size) {
    size_t fixed = c.head.size() + c.middle.size();
    size_t repeats = (size - fixed) / (c.opener.size() + c.closer.size());
    std::string input = c.head;
    input.reserve(size + 64);
    for (size_t k = 0; k < repeats; k++) input += c.opener;
    input += c.middle;
    for (size_t k = 0; k < repeats; k++) input += c.closer;
    return input;
}

// Runs SmartyPants over the rendered HTML; the test only times this pass and does not check its
// output.
std::string Smarten(const std::string& html) {
    hoedown_buffer* output = hoedown_buffer_new(64);
    hoedown_html_smartypants(output, reinterpret_cast<const uint8_t*>(html.data()), html.size());
    std::string result(reinterpret_cast<const char*>(output->data), output->size);
    hoedown_buffer_free(output);
    return result;
}

class PathologicalInputs : public ::testing::TestWithParam<PathologicalCase> {};

TEST_P(PathologicalInputs, RenderInBoundedTime) {
    std::string input = BuildInput(GetParam(), kInputSize);
    for (unsigned extensions : {0u, kAllExtensions}) {
        // The timed span covers both rendering and SmartyPants, so the limit applies to their sum.
        auto start = std::chrono::steady_clock::now();
        std::string html = RenderMarkdown(input, extensions);
        std::string smart = Smarten(html);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(html.empty());
        EXPECT_LT(seconds, kSecondsAllowed) << "extensions " << extensions;
    }
}

// An empty table makes ValuesIn produce no parameterised tests at all, so nothing would fail; this
// test fails instead when the file is missing or short.
TEST(PathologicalInputs, TableIsRead) {
    EXPECT_GE(ReadCases().size(), 30u) << MDENGINE_PATHOLOGICAL_INPUTS;
}

// ReadCases runs while the tests are being registered, before any test body executes.
INSTANTIATE_TEST_SUITE_P(Parser, PathologicalInputs, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<PathologicalCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in test
                             // names, so every other character of the case name becomes '_'.
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
