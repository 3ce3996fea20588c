// The whole-file read of the file layer, shared by its Win32 and POSIX
// sides, over a primitive that reads once from an opened file:
// `readSome(out, size)` stores up to `size` bytes at `out` and returns how
// many (0 at the end of the file), or -1 on a read error.
#pragma once

#include <cstddef>
#include <string>

#include "FileSystem.h"

namespace quillon {

// Reads up to `size` bytes at `out`; returns the count read, or -1 on error.
// Stops early only at the end of the file.
template <typename ReadSome>
long long ReadFully(ReadSome& readSome, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const long long got = readSome(out + done, size - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

// Reads an opened file whose size was `expected` bytes when it was opened
// into `content`: that many bytes into reserved room, then whatever it has
// grown by meanwhile (or all of it, for files that report no size). False
// on a read error; `content` is then empty.
template <typename ReadSome>
bool ReadOpenedFile(ReadSome readSome, std::size_t expected, std::string& content) {
    content.clear();
    ReserveLargeBuffer(content, expected);
    content.resize(expected);
    const long long got = ReadFully(readSome, expected ? &content[0] : nullptr, expected);
    if (got < 0) {
        content.clear();
        return false;
    }
    content.resize(static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < expected) return true;  // the file has shrunk meanwhile
    char chunk[65536];
    for (;;) {
        const long long more = ReadFully(readSome, chunk, sizeof chunk);
        if (more < 0) {
            content.clear();
            return false;
        }
        content.append(chunk, static_cast<std::size_t>(more));
        if (static_cast<std::size_t>(more) < sizeof chunk) break;
    }
    return true;
}

}  // namespace quillon
