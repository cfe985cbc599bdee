#pragma once
#include <cstdint>

// Heap allocations made by the whole program so far: every malloc, calloc,
// realloc and aligned allocation, which includes every operator new and the
// allocations of C libraries such as Bullet. Counted by AllocationCounter.cpp.
// Read it before and after the code under measurement.
namespace bench {

std::uint64_t allocationCount();

} // namespace bench
