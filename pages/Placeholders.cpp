#include "Placeholders.h"

#include <cstring>
#include <vector>

#include "UnicodeText.h"

namespace quillon {

std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value) {
    if (placeholder.empty()) return std::string(text);

    std::size_t count = 0;
    for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, at + placeholder.size())) {
        ++count;
    }
    if (count == 0) return std::string(text);

    // Every occurrence is swapped for the value, so the final size is known.
    std::string result;
    result.resize(text.size() - count * placeholder.size() + count * value.size());
    char* out = result.data();
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string_view::npos; at = text.find(placeholder, from)) {
        std::memcpy(out, text.data() + from, at - from);
        out += at - from;
        if (!value.empty()) std::memcpy(out, value.data(), value.size());
        out += value.size();
        from = at + placeholder.size();
    }
    std::memcpy(out, text.data() + from, text.size() - from);
    return result;
}

std::u16string ReplaceAllAsUtf16(std::string_view text, std::string_view placeholder, std::string_view value) {
    // The text cut into its pieces: segment, value, segment, ..., segment.
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    if (!placeholder.empty()) {
        for (std::size_t at = text.find(placeholder); at != std::string_view::npos; at = text.find(placeholder, from)) {
            pieces.push_back(text.substr(from, at - from));
            pieces.push_back(value);
            from = at + placeholder.size();
        }
    }
    pieces.push_back(text.substr(from));

    // A piece that starts with a continuation byte could complete a sequence
    // that the piece before it left open; only the whole text tells.
    std::size_t total = 0;
    for (std::string_view piece : pieces) {
        if (total > 0 && !piece.empty() && (static_cast<unsigned char>(piece[0]) & 0xC0) == 0x80) {
            const std::string whole = ReplaceAll(text, placeholder, value);
            return ConvertUtf8ToUtf16(whole.data(), whole.size());
        }
        total += piece.size();
    }

    // Every byte gives at most one unit.
    std::u16string result(total, u'\0');
    char16_t* const begin = result.data();
    char16_t* out = begin;
    for (std::string_view piece : pieces) out = PutUtf8AsUtf16(piece.data(), piece.size(), out);
    result.resize(static_cast<std::size_t>(out - begin));
    return result;
}

}  // namespace quillon
