// The Markdown runs: the renderer and SmartyPants driven like command-line
// programs, with process-wide input and output slots under one lock.
#pragma once

#include <mutex>

namespace quillon {

// Slots, valid only while MarkdownRunLock is held.
extern const char* MarkdownSource;  // borrowed, zero-terminated
extern char* RenderedHtml;          // allocated by RunRenderer, released by the caller with ReleaseRunText
extern const char* SmartySource;    // borrowed
extern char* SmartyHtml;            // allocated by RunSmartypants (or the caller)

std::mutex& MarkdownRunLock();

int RunRenderer(int argc, const char* const* argv);
int RunSmartypants(int argc, const char* const* argv);

// A new zero-terminated copy of `size` bytes, zero-filled first; and its release.
char* AllocateRunText(const char* data, std::size_t size);
void ReleaseRunText(char* text);

}  // namespace quillon
