#pragma once
// The benchmarks' view of the program's allocation counter: the C++ allocations (operator new) of
// the main thread, counted from the program's start.
#include "support/alloccount/AllocCount.h"

namespace bench {

inline const bool gCountingFromStart = (alloccount::setCounting(true), true);

inline long allocations() { return long(alloccount::counts().cxx); }

}  // namespace bench
