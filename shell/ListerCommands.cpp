/*
 * Turns a search into the text of a WM_COPYDATA Search message, reads that text back into flags
 * and search text, cuts a received message's UTF-16 data at its first zero, and builds the page's
 * find script. The sender side produces "flags blank text", and the parser accepts the same shape
 * with some leniency before the blank.
 */
#include "ListerCommands.h"

#include <cstring>

#include "DocumentDispatch.h"

namespace quillon {
namespace {

const char16_t* TrueOrFalse(bool value) {
    return value ? u"true" : u"false";
}

// White space a number may start with: tab, line feed, vertical tab, form
// feed, carriage return (the blank itself ends the number's part).
bool IsNumberSpace(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

std::u16string BuildSearchPayload(std::int32_t flags, std::u16string_view text) {
    const std::string number = std::to_string(flags);
    std::u16string payload(number.begin(), number.end());
    payload += u' ';
    payload += text;
    return payload;
}

// For example "10 foo bar" gives flags 10 and text "foo bar"; "5" with no blank gives flags 5 and
// text "5"; "12x foo" gives flags 12, because only the leading number counts.
std::optional<SearchRequest> ParseSearchPayload(std::u16string_view payload) {
    const std::size_t blank = payload.find(u' ');
    const std::u16string_view number = payload.substr(0, blank);
    std::size_t at = 0;
    while (at < number.size() && IsNumberSpace(number[at])) ++at;
    bool negative = false;
    if (at < number.size() && (number[at] == u'-' || number[at] == u'+')) {
        negative = number[at] == u'-';
        ++at;
    }
    const std::size_t digitsStart = at;
    // Saturates just past the largest magnitude, so long digit runs cannot wrap.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; at < number.size() && number[at] >= u'0' && number[at] <= u'9'; ++at) {
        magnitude = magnitude * 10 + (number[at] - u'0');
        if (magnitude > kLimit) magnitude = kLimit + 1;
    }
    // No digit after the optional sign, as in "+ x" or "abc x", means no request.
    if (at == digitsStart) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // With kLimit at 2^31, "-2147483648" passes, while "2147483648" or any longer run, saturated
    // to 2^31+1, falls outside and is refused.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    SearchRequest request;
    request.flags = static_cast<std::int32_t>(value);
    request.text = std::u16string(blank == std::u16string_view::npos ? payload : payload.substr(blank + 1));
    return request;
}

std::u16string ReadCopyDataPayload(const void* data, std::size_t byteCount) {
    if (data == nullptr) return std::u16string();
    // An odd byte count drops its last byte: 7 bytes read as 3 units.
    const std::size_t units = byteCount / sizeof(char16_t);
    std::u16string text(units, u'\0');
    if (units > 0) std::memcpy(&text[0], data, units * sizeof(char16_t));
    const std::size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    return text;
}

std::u16string BuildFindScript(std::u16string_view text, std::int32_t flags) {
    const std::u16string quoted = QuoteScriptString(text);
    const char16_t* matchCase = TrueOrFalse((flags & MatchCase) != 0);
    const char16_t* backwards = TrueOrFalse((flags & Backwards) != 0);
    const char16_t* wholeWords = TrueOrFalse((flags & WholeWords) != 0);
    // With FindFirst the call is repeated until find fails and the direction is negated. Flags 3
    // give "while(window.find(Q, true, !false, false, false, false, false));".
    const bool loop = (flags & FindFirst) != 0;

    std::u16string script = loop ? u"while(window.find(" : u"window.find(";
    script += quoted;
    script += u", ";
    script += matchCase;
    script += loop ? u", !" : u", ";
    script += backwards;
    script += u", false, ";
    script += wholeWords;
    script += loop ? u", false, false));" : u", false, false);";
    return script;
}

}  // namespace quillon
