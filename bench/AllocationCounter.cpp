/*
 * Puts its own malloc family in front of glibc's: each allocating entry point adds one to a
 * process-wide total and then passes the request on. While attribution is on, the call also walks
 * its stack, and the first frame outside the runtime libraries decides which owner's counter goes
 * up. The address ranges for that walk are worked out once, when setAttribution first turns it on.
 * The counters only grow, so a caller measures by taking the difference of two readings.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

// The C allocation functions are replaced, not operator new: operator new
// allocates through malloc, and C libraries (Bullet among them) call malloc
// directly, so counting here sees both. glibc's own implementations do the
// work.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
// Constant-initialised, so it is valid even for allocations made before this program's dynamic
// initialisers run.
std::atomic<std::uint64_t> allocations{0};

// Attribution (see AllocationCounter.h).
std::atomic<bool> attributing{false};
std::atomic<std::uint64_t> ours{0}, driver{0}, other{0};
// Set while this thread is inside the stack walk. The unwinder may itself allocate, which would
// re-enter malloc and recurse without this flag; such calls still add to the total but get no
// owner.
thread_local bool inAttribution = false;

// Half-open, so the default 0 to 0 holds no address.
struct Range {
    std::uintptr_t begin = 0, end = 0;
    bool holds(std::uintptr_t a) const { return a >= begin && a < end; }
};
// The executable's code, and the runtime libraries whose frames are passed
// over (libc, libstdc++).
Range executable;
Range runtime[2];

Range codeOf(const dl_phdr_info& info)
{
    // Starts inverted so that the first segment sets both ends. Code at 0x1000 to 0x1500 and
    // 0x3000 to 0x3200 gives 0x1000 to 0x3200, gap included; an object with no code stays inverted
    // and holds nothing.
    Range r{~std::uintptr_t{0}, 0};
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X))
            continue;
        const std::uintptr_t begin = info.dlpi_addr + ph.p_vaddr;
        r.begin = begin < r.begin ? begin : r.begin;
        r.end = begin + ph.p_memsz > r.end ? begin + ph.p_memsz : r.end;
    }
    return r;
}

// The code range of the object that holds `address`.
Range rangeHolding(const void* address)
{
    struct Search {
        std::uintptr_t address;
        Range found;
    } search{reinterpret_cast<std::uintptr_t>(address), {}};
    // A non-zero return ends the iteration at the first match. If no object matches, the empty
    // range comes back.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            const Range r = codeOf(*info);
            if (r.holds(s.address)) {
                s.found = r;
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

bool isDriver(const char* file)
{
    static const char* const names[] = {"dri",     "gallium",  "LLVM",     "libGL",      "libEGL",
                                        "libgbm",  "libglapi", "libepoxy", "libX",       "libxcb",
                                        "libxshm", "libSDL2",  "libdrm",   "libwayland", "libvulkan"};
    // Matches anywhere in the path, directories included, and minds case: "libX" finds
    // libX11.so.6.
    for (const char* name : names) {
        if (std::strstr(file, name))
            return true;
    }
    return false;
}

// Who made the allocation whose caller is `caller`.
void attribute(void* caller)
{
    inAttribution = true;
    void* frames[48];
    const int depth = backtrace(frames, 48);
    // From the allocation function's caller upwards.
    int k = 0;
    // The innermost frames are this file's own and lie in the executable's range, so starting at
    // them would credit every allocation to ours.
    while (k < depth && frames[k] != caller)
        ++k;
    if (k == depth) {
        frames[0] = caller;
        k = 0;
    }
    // Stays with other if the walk meets nothing but runtime frames.
    std::atomic<std::uint64_t>* owner = &other;
    for (; k < depth; ++k) {
        const auto a = reinterpret_cast<std::uintptr_t>(frames[k]);
        if (executable.holds(a)) {
            owner = &ours;
            break;
        }
        bool runtimeFrame = false;
        for (const Range& r : runtime)
            runtimeFrame = runtimeFrame || r.holds(a);
        if (runtimeFrame)
            continue;
        // The first frame that is neither ours nor runtime settles it, even when our code is
        // further up: a library called by us owns what it allocates.
        Dl_info info{};
        owner = dladdr(frames[k], &info) && info.dli_fname && isDriver(info.dli_fname) ? &driver : &other;
        break;
    }
    owner->fetch_add(1, std::memory_order_relaxed);
    inAttribution = false;
}

inline void count(void* caller)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (attributing.load(std::memory_order_relaxed) && !inAttribution)
        attribute(caller);
}
} // namespace

namespace bench {

std::uint64_t allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

void setAttribution(bool on)
{
    // A non-zero end marks the ranges as already found, so later calls only switch the flag.
    if (on && !executable.end) {
        inAttribution = true;
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder now, not inside an allocation
        executable = rangeHolding(reinterpret_cast<const void*>(&setAttribution));
        runtime[0] = rangeHolding(reinterpret_cast<const void*>(&__libc_malloc));
        // The pointer's type picks the plain one-argument overload, whose address leads to the C++
        // runtime.
        void* (*plainNew)(std::size_t) = &::operator new;
        runtime[1] = rangeHolding(reinterpret_cast<const void*>(plainNew));
        inAttribution = false;
    }
    attributing.store(on, std::memory_order_relaxed);
}

AllocationOwners allocationOwners()
{
    return {ours.load(std::memory_order_relaxed), driver.load(std::memory_order_relaxed),
            other.load(std::memory_order_relaxed)};
}

} // namespace bench

extern "C" {

void* malloc(std::size_t size) noexcept
{
    // Taken here, not in count, because this must be the return address of the wrapper itself for
    // attribute to find it among the frames.
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

void* realloc(void* pointer, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}

void free(void* pointer) noexcept
{
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 24 & 23 is 16 and is
    // refused. Refused calls are not counted and, like failed ones, leave *out untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    count(__builtin_return_address(0));
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *out = pointer;
    return 0;
}

} // extern "C"
