// Reading text files of any detected encoding as UTF-8, and the UTF-8 and
// UTF-16 conversions used at the edges of page assembly.
#pragma once

#include <cstddef>
#include <string>

namespace quillon {

enum class TextEncoding {
    NotText = 0,
    EightBit = 1,
    Ascii = 2,
    Utf8Bom = 3,
    Utf8 = 4,
    Utf16LeBom = 5,
    Utf16Le = 6,
    Utf16BeBom = 7,
    Utf16Be = 8,
};

TextEncoding DetectTextEncoding(const char* bytes, std::size_t length);
// The file's text as UTF-8 (UTF-16 files converted, every other file byte for
// byte); "" when it cannot be read.
std::string ReadTextFileAsUtf8(const std::u16string& path);
// The same text, and in `textEncoding` what DetectTextEncoding says of that
// text: for a file read byte for byte it is the file's own encoding, so the
// text is not scanned a second time.
std::string ReadTextFileAsUtf8(const std::u16string& path, TextEncoding& textEncoding);
// Text detected as EightBit, decoded with the system's ANSI code page
// (Windows-1252 off Windows) into UTF-8.
std::string EightBitToUtf8(const std::string& text);
// Malformed sequences become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace quillon
