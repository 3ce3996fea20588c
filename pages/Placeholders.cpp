#include "Placeholders.h"

#include <cstring>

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

}  // namespace quillon
