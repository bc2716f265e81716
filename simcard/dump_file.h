// What the trace and the VCD file share: large buffered writes to a file
// that the simulated card keeps while the program runs.
#pragma once

#include <cstddef>

// Writes out the `used` bytes of buffer and empties it. A failing write ends
// the program with a simulator failure naming the file; `active` goes false
// first, so that the exit does not try the file again.
void FlushDump(int fd, const char* buffer, std::size_t& used, bool& active, const char* name);
