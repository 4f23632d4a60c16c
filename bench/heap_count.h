// Heap bytes in use by this process and its allocations, counted exactly: linking heap_count.cc
// replaces the global operator new and delete with counting ones.
#ifndef VELMORA_BENCH_HEAP_COUNT_H_
#define VELMORA_BENCH_HEAP_COUNT_H_

#include <cstddef>

// Sets the peak back to the bytes in use now and gives that.
size_t ResetHeapPeak();

// The most bytes in use at once since the last reset.
size_t HeapPeak();

// How many allocations were made so far.
size_t HeapAllocations();

#endif  // VELMORA_BENCH_HEAP_COUNT_H_
