#pragma once

namespace quillmar {

// Asks the program's allocator, on a worker thread, to hand the memory it holds free back to the
// system. The allocator keeps what a program frees for its next allocations, so after a large vault
// was opened the download, its parsed form and the summaries read before it would count in the
// program's size for as long as it runs. For the moments after such a large release; requests made
// while one runs make it go once more.
void releaseFreeMemorySoon();

// The same, done in this thread before it returns.
void releaseFreeMemoryNow();

} // namespace quillmar
