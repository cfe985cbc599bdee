// A preloaded library (LD_PRELOAD) that replaces the C library's allocator
// with one that hands a freed block out again as soon as a block of the same
// size is asked for: the last one freed first, with no limit. Made objects
// land where objects just destroyed were far more often than with the C
// library's allocator, and in another order, so a run whose outcome leans on
// where things are in memory (an object told from another by its address,
// an order by address) goes another way under it. Headless runs must not:
// the determinism tests compare traces made with it and without it.
//
// Memory comes from anonymous mappings and is never handed back; a block
// freed at a size nobody asks for again stays unused. Meant for short runs.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t grain = 16;
constexpr std::size_t regionBytes = std::size_t{256} << 20;

// Right before every block handed out. A block is made for one size and
// alignment and only ever handed out again for the same two, so it always
// holds the size rounded up to the grain.
struct alignas(grain) Header {
    std::size_t size;
    std::size_t alignment;
};
static_assert(sizeof(Header) == grain);

struct FreeBlock {
    FreeBlock* next;
};

// Free lists by (size, alignment), open addressing; a block whose key finds
// no room is never reused.
struct Slot {
    std::size_t size;
    std::size_t alignment;
    FreeBlock* head;
};
constexpr std::size_t slotCount = std::size_t{1} << 16;
Slot slots[slotCount];

std::atomic_flag busy = ATOMIC_FLAG_INIT;
char* regionNext = nullptr;
char* regionEnd = nullptr;

struct Lock {
    Lock()
    {
        while (busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Lock() { busy.clear(std::memory_order_release); }
};

std::size_t roundUp(std::size_t value, std::size_t to)
{
    return (value + to - 1) / to * to;
}

Header& headerOf(void* block)
{
    return *(static_cast<Header*>(block) - 1);
}

Slot* slotFor(std::size_t size, std::size_t alignment, bool make)
{
    std::size_t index = (size * 0x9E3779B97F4A7C15ull ^ alignment) & (slotCount - 1);
    for (std::size_t probe = 0; probe < 64; ++probe, index = (index + 1) & (slotCount - 1)) {
        Slot& slot = slots[index];
        if (slot.size == size && slot.alignment == alignment)
            return &slot;
        if (slot.size == 0) {
            if (!make)
                return nullptr;
            slot.size = size;
            slot.alignment = alignment;
            return &slot;
        }
    }
    return nullptr;
}

// Fresh memory for a block of `capacity` bytes at `alignment`, its header
// right before it: upwards through a mapping, or downwards when the
// environment says CRUST_ALLOCATOR_ORDER=descending. Called with the lock held.
void* carve(std::size_t capacity, std::size_t alignment)
{
    static const bool descending = [] {
        const char* order = getenv("CRUST_ALLOCATOR_ORDER");
        return order && std::strcmp(order, "descending") == 0;
    }();
    const std::size_t worst = capacity + alignment + grain;
    if (!regionNext || static_cast<std::size_t>(regionEnd - regionNext) < worst) {
        const std::size_t bytes = worst > regionBytes ? roundUp(worst, 1 << 20) : regionBytes;
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        regionNext = static_cast<char*>(mapped);
        regionEnd = regionNext + bytes;
    }
    if (descending) {
        const std::uintptr_t block = (reinterpret_cast<std::uintptr_t>(regionEnd) - capacity) / alignment * alignment;
        regionEnd = reinterpret_cast<char*>(block - grain);
        return reinterpret_cast<void*>(block);
    }
    const std::uintptr_t block = roundUp(reinterpret_cast<std::uintptr_t>(regionNext) + grain, alignment);
    regionNext = reinterpret_cast<char*>(block + capacity);
    return reinterpret_cast<void*>(block);
}

void* allocate(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    alignment = alignment < grain ? grain : alignment;
    if (size > (std::size_t{1} << 46)) {
        errno = ENOMEM;
        return nullptr;
    }
    Lock lock;
    if (Slot* slot = slotFor(size, alignment, false); slot && slot->head) {
        FreeBlock* block = slot->head;
        slot->head = block->next;
        return block;
    }
    const std::size_t capacity = roundUp(size, grain);
    void* block = carve(capacity, alignment);
    if (!block) {
        errno = ENOMEM;
        return nullptr;
    }
    headerOf(block) = {size, alignment};
    return block;
}

void release(void* block)
{
    if (!block)
        return;
    const Header header = headerOf(block);
    Lock lock;
    if (Slot* slot = slotFor(header.size, header.alignment, true)) {
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = slot->head;
        slot->head = freed;
    }
}

bool isPowerOfTwo(std::size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

} // namespace

extern "C" {

void* malloc(std::size_t size)
{
    return allocate(size, grain);
}

void free(void* block)
{
    release(block);
}

void* calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = allocate(count * size, grain);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

void* realloc(void* block, std::size_t size)
{
    if (!block)
        return malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    const Header header = headerOf(block);
    void* moved = malloc(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, header.size < size ? header.size : size);
    free(block);
    return moved;
}

void* reallocarray(void* block, std::size_t count, std::size_t size)
{
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* block = allocate(size, alignment);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    if (!isPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return allocate(size, alignment);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return aligned_alloc(alignment, size);
}

void* valloc(std::size_t size)
{
    return allocate(size, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
}

void* pvalloc(std::size_t size)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return allocate(roundUp(size == 0 ? 1 : size, page), page);
}

std::size_t malloc_usable_size(void* block)
{
    return block ? roundUp(headerOf(block).size, grain) : 0;
}

} // extern "C"
