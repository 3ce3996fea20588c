// The texts of the Markdown runs and their option parser: help, version,
// errors and timing lines go to the process's standard streams and, in the
// order written, to the message log that MarkdownRunSlots hands out as
// RunMessages.
#pragma once

#include <string>

namespace quillon {

enum class RunStream { Output, Error };

// Writes `text` to standard output or standard error and appends it to the
// message log. The caller holds MarkdownRunLock (through a MarkdownRunSlots).
void WriteRunMessage(RunStream stream, const std::string& text);

// Writes "Allocation failed.\n" to standard error: what a run, or a tool
// around the runs, reports before it ends on a failed allocation.
void WriteAllocationFailure();

class MarkdownRunSlots;

// The message log's storage, reached only by MarkdownRunSlots, which holds
// the lock it needs.
class RunMessageLog {
    friend class MarkdownRunSlots;
    friend void WriteRunMessage(RunStream stream, const std::string& text);
    static std::string& Text();
};

}  // namespace quillon
