// The Markdown runs: the renderer and SmartyPants driven like command-line
// programs, with process-wide input and output slots under one lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace quillon {

// Slots, valid only while MarkdownRunLock is held.
extern const char* MarkdownSource;  // borrowed, zero-terminated
extern char* RenderedHtml;          // allocated by RunRenderer, released by the caller with ReleaseRunText
extern const char* SmartySource;    // borrowed
extern char* SmartyHtml;            // allocated by RunSmartypants (or the caller)

// Every text the option parser and the runs write (help, version, errors,
// timing) also lands here, in the order written, so that a caller can quote
// it when a run produced nothing. Used only under MarkdownRunLock; the caller
// clears it before a run.
extern std::string RunMessages;

enum class RunStream { Output, Error };
// Writes `text` to standard output or standard error and appends it to RunMessages.
void WriteRunMessage(RunStream stream, const std::string& text);

std::mutex& MarkdownRunLock();

// Both return the exit status: 0 success (also after help or version),
// 1 option error or failed time reading, 5 input or output error.
// An early return (help, version, option error, unopenable input file)
// leaves the output slot as it was.
int RunRenderer(int argc, const char* const* argv);
int RunSmartypants(int argc, const char* const* argv);

// Output texts: allocations exactly one byte longer than their content, which
// ends with a zero byte. The runs hand over their output buffer's allocation;
// AllocateRunText makes a new zero-filled one holding a copy of `size` bytes.
// Either is released with ReleaseRunText. A failed allocation ends the process
// with "Allocation failed.\n".
char* AllocateRunText(const char* data, std::size_t size);
void ReleaseRunText(char* text);

}  // namespace quillon
