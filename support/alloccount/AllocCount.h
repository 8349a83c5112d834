#pragma once
// Counts the heap allocations the main thread makes while counting is on: C++ allocations
// (operator new, which the game, the engine and the standard library make) apart from C
// allocations (malloc, calloc, realloc: what Mesa and the other C libraries make inside their calls).
// The play tool's allocation figures and the benchmarks use it; a program that links it has its
// malloc and operator new replaced.
#include <cstdint>

namespace alloccount {

struct Counts {
    uint64_t cxx = 0;
    uint64_t c = 0;
};

// False in sanitizer builds: the sanitizers bring their own allocator, which the counter's
// replacements of malloc and operator new would bypass, so there nothing is counted.
bool available();
// Turns counting on or off for the calling thread (threads start with it off).
void setCounting(bool on);
// What the calling thread counted since it started counting for the first time.
Counts counts();

// The frame being counted: for a debugger's condition on hit() ("break alloccount::hit if
// alloccount::gFrame == 4000").
extern long gFrame;
// Called on every counted allocation; a place for a debugger's breakpoint.
void hit(bool cxx);
// When set, called from hit() (a benchmark that records the call stacks of allocations sets it).
// It runs inside the allocator: it must not allocate with operator new.
extern void (*gOnAllocation)(bool cxx);

}  // namespace alloccount
