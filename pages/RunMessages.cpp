/*
 * Writes each run text to standard output or standard error, then appends it to one static log
 * string, so the log keeps every text in write order.
 */
#include "RunMessages.h"

#include <cstdio>

namespace quillon {

std::string& RunMessageLog::Text() {
    static std::string text;
    return text;
}

void WriteRunMessage(RunStream stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream == RunStream::Output ? stdout : stderr);
    RunMessageLog::Text() += text;
}

void WriteAllocationFailure() {
    std::fputs("Allocation failed.\n", stderr);
}

}  // namespace quillon
