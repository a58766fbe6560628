#pragma once

#include <functional>

namespace platform {

// The cores this process may run on (its CPU affinity, not the machine's count: a program started under
// `taskset` or in a container with a CPU share gets fewer), at least 1.
unsigned UsableCores();

// Runs body(begin, end) over [0, count) in pieces of `piece` items, on the calling thread and up to
// `threads` - 1 helpers. Each thread takes the next piece as it finishes one, so a thread that is slowed down
// (a busy core) takes fewer pieces instead of holding the others up. Returns when every piece is done.
// Exceptions must not leave `body`.
void ParallelFor(int count, int piece, const std::function<void(int begin, int end)>& body,
                 unsigned threads = UsableCores());

} // namespace platform
