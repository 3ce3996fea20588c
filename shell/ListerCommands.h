// The commands that travel from the exported functions to a lister window as
// WM_COPYDATA messages, their UTF-16 payloads, and the find and print scripts
// they turn into. Portable: no Win32 here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The dwData field of a lister window's WM_COPYDATA message.
enum class CopyDataCommand : std::uintptr_t { LoadFile = 0, Print = 1, Search = 2 };

// The bits of a find request; other bits are ignored.
enum SearchFlags : std::int32_t {
    FindFirst = 1,   // the loop script: the match found last stays selected
    MatchCase = 2,   // case-sensitive
    WholeWords = 4,  // whole words only
    Backwards = 8,   // towards the start of the page
};

struct SearchRequest {
    std::int32_t flags = 0;
    std::u16string text;
};

// The payload of Search: the flags in decimal, one blank, the text unchanged.
std::u16string BuildSearchPayload(std::int32_t flags, std::u16string_view text);

// Reads a Search payload. The flags are the number the part before the first
// blank begins with (after white space, an optional sign, decimal digits);
// the text is everything after that blank. A payload without a blank serves
// whole as both. Nothing when that part does not begin with a number within
// the signed 32-bit range: the request is then ignored.
std::optional<SearchRequest> ParseSearchPayload(std::u16string_view payload);

// The payload of a WM_COPYDATA message: its UTF-16 text up to the first zero
// unit, never beyond `byteCount` bytes (a message without its terminating
// zero is cut at its size).
std::u16string ReadCopyDataPayload(const void* data, std::size_t byteCount);

// The page's find script for a search:
//   window.find('TEXT', CASE, BACKWARDS, false, WHOLE, false, false);
// or with FindFirst the loop
//   while(window.find('TEXT', CASE, !BACKWARDS, false, WHOLE, false, false));
std::u16string BuildFindScript(std::u16string_view text, std::int32_t flags);

// The script that opens the browser's print handling for the page.
constexpr char16_t kPrintScript[] = u"window.print();";

}  // namespace quillon
