#pragma once
// Counts every heap allocation of the process by replacing the global operator new, so a
// benchmark can report allocations per pass or per frame. Include it from exactly one source file
// of a benchmark program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long> gAllocations{0};
// Called on every allocation when set (a benchmark that records call stacks installs one).
inline void (*gAllocationHook)() = nullptr;

inline long allocations() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace bench

// GCC pairs the inlined malloc with the sized delete below and warns, although both sides are
// these replacements.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (bench::gAllocationHook) bench::gAllocationHook();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
