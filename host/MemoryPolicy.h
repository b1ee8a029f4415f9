#pragma once
/// The memory policy of a process that runs the stand-in: how its allocator hands out and takes
/// back the memory of large geometry arrays. A host of large plants asks for transparent huge
/// pages where the system offers them (`madvise` mode) and keeps memory it frees for its next
/// arrays, rather than handing pages back to the system and faulting fresh ones in again.
///
/// With jemalloc in the process (the program links it), the policy is jemalloc's compiled-in
/// configuration, read before the first allocation: huge pages for its extents and its metadata,
/// freed pages kept for reuse. With the system's allocator (glibc), `applyMemoryPolicy` keeps
/// freed memory in the process and serves large blocks from the heap; glibc asks for huge pages
/// only through settings read at start, so there it goes without them. Under the sanitizers the
/// sanitizers' allocator stands, untouched.

#include <string>

namespace host {

/// Sets what can only be set once the process runs (the system allocator's thresholds); with
/// jemalloc or a sanitizer's allocator, nothing. Call it first thing, before large allocations.
void applyMemoryPolicy();

/// The allocator in force and what it does with huge pages and freed memory, in a line: e.g.
/// "jemalloc 5.3.0-0-g54eaed1d8b56: transparent huge pages (madvise), freed memory kept".
std::string memoryPolicy();

} // namespace host
