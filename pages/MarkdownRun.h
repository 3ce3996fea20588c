// The Markdown runs: the renderer and SmartyPants driven like command-line
// programs, with process-wide input and output slots under one lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "RunMessages.h"

namespace quillon {

std::mutex& MarkdownRunLock();

// Holds MarkdownRunLock from its construction to its destruction and hands
// out the slots of the runs, which nothing else reaches:
//   MarkdownSource  borrowed, zero-terminated input of RunRenderer, which
//                   the engine reads in place up to its first zero byte
//   RenderedHtml    output of RunRenderer
//   SmartySource    borrowed input of RunSmartypants, read the same way
//   SmartyHtml      output of RunSmartypants
//   RunMessages     every text the option parser and the runs wrote (help,
//                   version, errors, timing), in the order written
// An output slot holds a run text (see AllocateRunText) or null. On the way
// out the object releases the run texts still in the output slots and
// empties the input slots, then releases the lock.
class MarkdownRunSlots {
public:
    // Waits for the lock; throws std::system_error when it cannot be taken.
    MarkdownRunSlots();
    // For a caller that has already taken the lock.
    explicit MarkdownRunSlots(std::adopt_lock_t);
    ~MarkdownRunSlots();
    MarkdownRunSlots(const MarkdownRunSlots&) = delete;
    MarkdownRunSlots& operator=(const MarkdownRunSlots&) = delete;

    const char*& MarkdownSource();
    char*& RenderedHtml();
    const char*& SmartySource();
    char*& SmartyHtml();
    std::string& RunMessages();
    // The size of the text in an output slot (0 while it is null) and the
    // text itself. The run keeps the size of what it hands over; the text
    // ends there, at its first zero byte.
    std::size_t RenderedHtmlSize() const;
    std::string_view RenderedHtmlText() const;
    std::size_t SmartyHtmlSize() const;
    std::string_view SmartyHtmlText() const;

    // RunRenderer over `source`: releases what RenderedHtml held, empties
    // RunMessages, runs with `source` in MarkdownSource and empties that slot
    // again. Returns the run's status; RenderedHtml stays null when the run
    // returned early.
    int Render(const char* source, int argc, const char* const* argv);
    // The same for RunSmartypants, SmartySource and SmartyHtml.
    int Smarten(const char* source, int argc, const char* const* argv);
    // Hands the output text over to the caller (who releases it with
    // ReleaseRunText) and leaves the slot null.
    char* TakeRenderedHtml();
    char* TakeSmartyHtml();

private:
    std::unique_lock<std::mutex> lock_;
};

// Both return the exit status: 0 success (also after help or version),
// 1 option error or failed time reading, 5 input or output error.
// An early return (help, version, option error, unopenable input file)
// leaves the output slot as it was. The caller holds a MarkdownRunSlots and
// has filled the input slot.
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
