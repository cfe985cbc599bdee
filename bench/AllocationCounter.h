#pragma once
#include <cstdint>

// Heap allocations made by the whole program so far: every malloc, calloc,
// realloc and aligned allocation, which includes every operator new and the
// allocations of C libraries such as Bullet. Counted by AllocationCounter.cpp.
// Read it before and after the code under measurement.
namespace bench {

std::uint64_t allocationCount();

// Who made the allocations counted while attribution was on.
struct AllocationOwners {
    // Our own code: the first caller up the stack, past the C and C++
    // runtime (operator new, strdup), is in this program's executable.
    std::uint64_t ours = 0;
    // The graphics and window stack: Mesa's driver and LLVM, libGL/EGL,
    // libepoxy, X and xcb, SDL. Its worker threads count here too.
    std::uint64_t driver = 0;
    // Any other library (Bullet, pugixml, ...), and stacks that could not
    // be read.
    std::uint64_t other = 0;
};

// While on, every allocation also walks its call stack to tell its owner
// (a few microseconds each: time nothing while it is on).
void setAttribution(bool on);
AllocationOwners allocationOwners();

} // namespace bench
