#include "support/alloccount/AllocCount.h"

#include <cstdlib>
#include <new>

#ifdef QUILMORA_SANITIZED
namespace alloccount {
long gFrame = 0;
void (*gOnAllocation)(bool) = nullptr;
bool available() {
    return false;
}
void setCounting(bool) {}
Counts counts() {
    return {};
}
void hit(bool) {}
}  // namespace alloccount
#else

// glibc's own allocator, under the names it exports for programs that put their own in front.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace alloccount {

long gFrame = 0;
void (*gOnAllocation)(bool) = nullptr;

namespace {
// Plain thread-local values (static TLS of the program): reading them allocates nothing, so
// they are safe inside malloc.
thread_local bool tCounting = false;
thread_local uint64_t tCxx = 0;
thread_local uint64_t tC = 0;

inline void count(bool cxx) {
    if (!tCounting) return;
    ++(cxx ? tCxx : tC);
    hit(cxx);
}

void* cxxAllocate(std::size_t size) {
    count(true);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* cxxAllocateAligned(std::size_t size, std::align_val_t alignment) {
    count(true);
    if (void* p = __libc_memalign(std::size_t(alignment), size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

bool available() {
    return true;
}

void setCounting(bool on) {
    tCounting = on;
}

Counts counts() {
    return {tCxx, tC};
}

__attribute__((noinline)) void hit(bool cxx) {
    // Keeps the call (and so the breakpoint) from being folded away.
    asm volatile("" ::"r"(cxx));
    if (gOnAllocation) gOnAllocation(cxx);
}

}  // namespace alloccount

// C allocations: every library of the process reaches these, Mesa's driver included.
extern "C" void* malloc(std::size_t size) {
    alloccount::count(false);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    alloccount::count(false);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    alloccount::count(false);
    return __libc_realloc(p, size);
}

// C++ allocations go to glibc directly, so that they are not counted as C ones as well.
void* operator new(std::size_t size) {
    return alloccount::cxxAllocate(size);
}
void* operator new[](std::size_t size) {
    return alloccount::cxxAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return alloccount::cxxAllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return alloccount::cxxAllocateAligned(size, a);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    alloccount::count(true);
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    alloccount::count(true);
    return __libc_malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
#endif
