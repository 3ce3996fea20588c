// The SmartyPants pass over small HTML fragments: each row pins one rule.
#include <gtest/gtest.h>

#include <string>

#include "hoedown.h"

namespace {

std::string Smarten(const std::string& html) {
    hoedown_buffer* output = hoedown_buffer_new(16);
    hoedown_html_smartypants(output, reinterpret_cast<const uint8_t*>(html.data()), html.size());
    std::string out(reinterpret_cast<const char*>(output->data), output->size);
    hoedown_buffer_free(output);
    return out;
}

struct SmartyCase {
    const char* input;
    const char* expected;
};

class SmartypantsForms : public ::testing::TestWithParam<SmartyCase> {};

TEST_P(SmartypantsForms, MatchesExpectedOutput) {
    const SmartyCase& c = GetParam();
    EXPECT_EQ(Smarten(c.input), c.expected) << "input: " << c.input;
}

const SmartyCase kCases[] = {
    // Quotes open after a boundary and close before one; state carries on.
    {"<p>\"a\" 'b'</p>\n", "<p>&ldquo;a&rdquo; &lsquo;b&rsquo;</p>\n"},
    {"<p>&quot;a&quot;</p>\n", "<p>&ldquo;a&rdquo;</p>\n"},
    {"<p>x\"y</p>\n", "<p>x&quot;y</p>\n"},
    {"<p>&#39;a&#39; &#x27;b&#X27; &apos;c&apos;</p>\n", "<p>&lsquo;a&rsquo; &lsquo;b&rsquo; &lsquo;c&rsquo;</p>\n"},
    // Two single quotes or two backticks form a double quote.
    {"<p>''a'' ``b``</p>\n", "<p>&ldquo;a&rdquo; &ldquo;b&rdquo;</p>\n"},
    {"<p>&#39;&#39;a</p>\n", "<p>&ldquo;a</p>\n"},
    // Contractions take a closing quote wherever they stand.
    {"<p>Tom's isn't I'm I'd you're we'll I've</p>\n",
     "<p>Tom&rsquo;s isn&rsquo;t I&rsquo;m I&rsquo;d you&rsquo;re we&rsquo;ll I&rsquo;ve</p>\n"},
    {"<p>don&#39;t</p>\n", "<p>don&rsquo;t</p>\n"},
    {"<p>a'b</p>\n", "<p>a'b</p>\n"},
    // Dashes, ellipses, symbols.
    {"<p>a-b a--b a---b</p>\n", "<p>a-b a&ndash;b a&mdash;b</p>\n"},
    {"<p>wait... and . . .</p>\n", "<p>wait&hellip; and &hellip;</p>\n"},
    {"<p>(c) (R) (tm) (TM) (x)</p>\n", "<p>&copy; &reg; &trade; &trade; (x)</p>\n"},
    // Fractions only as words of their own (or 1/4th, 3/4ths).
    {"<p>1/2 1/4 3/4 1/4th 3/4ths</p>\n", "<p>&frac12; &frac14; &frac34; &frac14;th &frac34;ths</p>\n"},
    {"<p>11/2 1/23 3/4x</p>\n", "<p>11/2 1/23 3/4x</p>\n"},
    {"1/2", "&frac12;"},
    // A backslash protects the next punctuation byte and disappears.
    {"<p>\\\"a\\\" \\-- \\... \\x</p>\n", "<p>\"a\" -- ... \\x</p>\n"},
    {"a\\", "a\\"},
    // &#0; is dropped, other entities pass.
    {"<p>a&#0;b &amp; &copy;</p>\n", "<p>ab &amp; &copy;</p>\n"},
    // Tags, attributes and verbatim elements stay as they are.
    {"<a title=\"x--y\">\"q\"</a>", "<a title=\"x--y\">&ldquo;q&rdquo;</a>"},
    {"<pre><code>\"a\" -- b</code></pre>\n\"c\"", "<pre><code>\"a\" -- b</code></pre>\n&ldquo;c&rdquo;"},
    {"<code>'a'</code> <kbd>--</kbd> <var>...</var>", "<code>'a'</code> <kbd>--</kbd> <var>...</var>"},
    {"<script>x--y</script>--", "<script>x--y</script>&ndash;"},
    {"<samp>--</samp><style>--</style><math>--</math><span>--</span>",
     "<samp>--</samp><style>--</style><math>--</math><span>&ndash;</span>"},
    {"<pre>\"a\"</code>--</pre>--", "<pre>\"a\"</code>--</pre>&ndash;"},
    {"</pre>--", "</pre>&ndash;"},
    {"<codex>--</codex>", "<codex>&ndash;</codex>"},
    // A comment is copied with the one byte after its end.
    {"<!-- \"a\" -- -->\"b\"", "<!-- \"a\" -- -->\"b&quot;"},
    // Constructs cut off by the end of the input are copied up to that end.
    {"<!-- open", "<!-- open"},
    {"<!-- x -->", "<!-- x -->"},
    {"<p", "<p"},
    {"\"a\"", "&ldquo;a&rdquo;"},
    {"it's", "it&rsquo;s"},
    {"it'sx", "it&rsquo;sx"},
    {"it'sxy", "it'sxy"},
    {"'a'", "&lsquo;a&rsquo;"},
    {"x'", "x'"},
    {"&#39;", "&lsquo;"},
    {"<pre>\"a\"", "<pre>\"a\""},
    {"", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, SmartypantsForms, ::testing::ValuesIn(kCases));

TEST(Smartypants, AppendsToExistingOutput) {
    hoedown_buffer* output = hoedown_buffer_new(8);
    hoedown_buffer_puts(output, "head:");
    const std::string html = "\"x\"";
    hoedown_html_smartypants(output, reinterpret_cast<const uint8_t*>(html.data()), html.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(output->data), output->size), "head:&ldquo;x&rdquo;");
    hoedown_buffer_free(output);
}

}  // namespace
