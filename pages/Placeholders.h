// Filling the placeholders of a page template ("__CSS_NAME__" and friends).
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Replaces every occurrence of `placeholder` in `text` by `value`. The scan
// runs left to right and resumes just behind each occurrence, so occurrences
// never overlap and an inserted value is never scanned again. The value goes
// in literally, byte for byte. An empty placeholder leaves the text as it is.
// The result is built in one pass into a buffer of its exact final size.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value);

// Utf8ToUtf16(ReplaceAll(text, placeholder, value)) without the UTF-8
// result in between: the pieces are converted straight into the UTF-16 text,
// unless a piece boundary could join bytes into one character, in which case
// the whole text is put together first. Invalid sequences become U+FFFD.
std::u16string ReplaceAllAsUtf16(std::string_view text, std::string_view placeholder, std::string_view value);

}  // namespace quillon
