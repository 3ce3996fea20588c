// Autolink scanning of the autolink extension: where links start and end,
// how much text before the trigger they take back, and the safe-link test.
#include <gtest/gtest.h>

#include <string>

#include "internal.h"

namespace {

enum class Scanner { Url, Www, Email };

struct ScanCase {
    Scanner scanner;
    std::string before;  // text already passed, which a link may take back
    std::string at;      // from the trigger character on
    std::string link;    // the link found, empty for none
    size_t rewind;
};

class AutolinkScans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(AutolinkScans, FindTheLinkAndItsStart) {
    const ScanCase& c = GetParam();
    const std::string text = c.before + c.at;
    const auto* data = reinterpret_cast<const uint8_t*>(text.data()) + c.before.size();
    hoedown_buffer* link = hoedown_buffer_new(16);
    size_t rewind = 0, length = 0;
    switch (c.scanner) {
        case Scanner::Url:
            length = mdengine::ScanUrlAutolink(&rewind, link, data, c.before.size(), c.at.size());
            break;
        case Scanner::Www:
            length = mdengine::ScanWwwAutolink(&rewind, link, data, c.before.size(), c.at.size());
            break;
        case Scanner::Email:
            length = mdengine::ScanEmailAutolink(&rewind, link, data, c.before.size(), c.at.size());
            break;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(link->data), link->size), c.link);
    if (!c.link.empty()) {
        EXPECT_EQ(rewind, c.rewind);
        EXPECT_EQ(length + rewind, c.link.size());
    } else {
        EXPECT_EQ(length, 0u);
    }
    hoedown_buffer_free(link);
}

const ScanCase kScanCases[] = {
    // URLs: the scheme is taken back from the text before ':'
    {Scanner::Url, "see http", "://example.com/a?b=c. More", "http://example.com/a?b=c", 4},
    {Scanner::Url, "xhttp", "://example.com", "", 0},       // the scheme must start the word
    {Scanner::Url, "javascript", "://example.com", "", 0},  // not a safe scheme
    {Scanner::Url, "http", "://nodot", "", 0},              // a domain needs a dot
    {Scanner::Url, "(https", "://en.org/P_(E)) x", "https://en.org/P_(E)", 5},
    {Scanner::Url, "https", "://en.org/P_(E x", "https://en.org/P_(E", 5},
    {Scanner::Url, "ftp", "://a.b/c&amp; x", "ftp://a.b/c", 3},  // a trailing entity is not part of it
    {Scanner::Url, "http", "://a.b/c<d", "http://a.b/c", 4},
    // www.: after punctuation or spacing only
    {Scanner::Www, "go ", "www.example.com, then", "www.example.com", 0},
    {Scanner::Www, "", "www.a.b", "www.a.b", 0},
    {Scanner::Www, "x", "www.example.com", "", 0},
    {Scanner::Www, "(", "www.a.b)", "www.a.b", 0},
    {Scanner::Www, " ", "www...", "www", 0},  // trailing punctuation is not part of it
    // e-mail: the local part is taken back from before '@'
    {Scanner::Email, "mail me.now+x", "@host.example.org.", "me.now+x@host.example.org", 8},
    {Scanner::Email, "", "@host.org", "", 0},
    {Scanner::Email, "a", "@b@c.org", "", 0},  // one '@' only
    {Scanner::Email, "a", "@host", "", 0},     // the domain needs a dot
    {Scanner::Email, "a", "@host.o9", "", 0},  // and must end in a letter
};

INSTANTIATE_TEST_SUITE_P(Parser, AutolinkScans, ::testing::ValuesIn(kScanCases));

TEST(ParserAutolink, SafeLinksHaveAKnownSchemeAndALetterOrDigitAfterIt) {
    const struct {
        const char* link;
        bool safe;
    } cases[] = {
        {"http://a", true}, {"HTTPS://a", true},     {"/path", true},      {"#top", true},
        {"ftp://x", true},  {"mailto:a@b", true},    {"http://", false},   {"/", false},
        {"//host", false},  {"javascript:x", false}, {"file:///x", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdengine::IsSafeLink(reinterpret_cast<const uint8_t*>(c.link), std::strlen(c.link)), c.safe)
            << c.link;
    }
}

}  // namespace
