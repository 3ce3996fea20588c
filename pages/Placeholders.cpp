#include "Placeholders.h"

#include <cstring>
#include <vector>

#include "FileSystem.h"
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

namespace {

// Converts `bytes` onto the end of `text`, which has room reserved for one
// unit a byte.
void AppendUtf8AsUtf16(std::u16string& text, std::string_view bytes) {
    if (bytes.empty()) return;
    const std::size_t size = text.size();
    text.resize(size + bytes.size());
    char16_t* const begin = &text[0];
    const char16_t* const out = PutUtf8AsUtf16(bytes.data(), bytes.size(), begin + size);
    text.resize(static_cast<std::size_t>(out - begin));
}

}  // namespace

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
        if (total > 0 && !piece.empty() && IsUtf8ContinuationByte(piece[0])) {
            const std::string whole = ReplaceAll(text, placeholder, value);
            return ConvertUtf8ToUtf16(whole.data(), whole.size());
        }
        total += piece.size();
    }

    // Every byte gives at most one unit, so the reservation is never outgrown.
    std::u16string result;
    ReserveLargeBuffer(result, total);
    for (std::string_view piece : pieces) AppendUtf8AsUtf16(result, piece);
    return result;
}

}  // namespace quillon
