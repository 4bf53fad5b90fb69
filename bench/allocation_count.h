// Counts every heap allocation of the benchmark program, so a benchmark can report how many its measured step made.
#pragma once

#include <cstdint>

namespace velmora::bench {

// Allocations through operator new since the program started.
std::uint64_t allocationCount();

}  // namespace velmora::bench
