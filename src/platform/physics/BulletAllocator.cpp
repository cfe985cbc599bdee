#include "platform/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <mutex>

// The build says whether to pool (CMake option CRUST_BULLET_POOL).
#ifndef CRUST_BULLET_POOL
#define CRUST_BULLET_POOL 1
#endif

namespace engine::detail {
#if CRUST_BULLET_POOL
namespace {

// Classes of 32 bytes to 64 KiB, doubling; larger blocks go to the heap.
constexpr std::size_t smallestClass = 32;
constexpr int classCount = 12;
// Keeps the block behind the header aligned as malloc's own blocks are.
constexpr std::size_t headerSize = alignof(std::max_align_t);

struct FreeBlock {
    FreeBlock* next;
};

std::mutex mutex;
std::array<FreeBlock*, classCount> freeLists{};

int classFor(std::size_t size)
{
    std::size_t capacity = smallestClass;
    for (int c = 0; c < classCount; ++c, capacity *= 2) {
        if (size <= capacity)
            return c;
    }
    return -1;
}

void* allocate(std::size_t size)
{
    const int sizeClass = classFor(size);
    if (sizeClass >= 0) {
        std::lock_guard lock(mutex);
        if (FreeBlock* head = freeLists[static_cast<std::size_t>(sizeClass)]) {
            freeLists[static_cast<std::size_t>(sizeClass)] = head->next;
            return head;
        }
    }
    const std::size_t capacity = sizeClass >= 0 ? smallestClass << sizeClass : size;
    void* block = std::malloc(headerSize + capacity);
    if (!block)
        return nullptr;
    *static_cast<int*>(block) = sizeClass;
    return static_cast<char*>(block) + headerSize;
}

void release(void* pointer)
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - headerSize;
    const int sizeClass = *static_cast<int*>(block);
    if (sizeClass < 0) {
        std::free(block);
        return;
    }
    // The class index stays in the header; the link lives in the block.
    auto* freed = static_cast<FreeBlock*>(pointer);
    std::lock_guard lock(mutex);
    freed->next = freeLists[static_cast<std::size_t>(sizeClass)];
    freeLists[static_cast<std::size_t>(sizeClass)] = freed;
}

} // namespace

void installBulletAllocator()
{
    static const bool installed = [] {
        btAlignedAllocSetCustom(allocate, release);
        return true;
    }();
    (void)installed;
}
#else
// Built without the pool: Bullet keeps allocating from the heap.
void installBulletAllocator() {}
#endif

} // namespace engine::detail
