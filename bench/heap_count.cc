/*
 * Routes the replaced global operators through one allocating and one freeing helper, which keep
 * shared running totals.
 */
#include "bench/heap_count.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

size_t in_use = 0;  // the benchmarks run on one thread
size_t peak = 0;
size_t allocations = 0;

void* Take(size_t size) {
  // malloc(0) may return null, which would pass for a failure here, so zero asks for one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  // The usable size can exceed the request; Give subtracts the same measure, so the total
  // balances.
  in_use += malloc_usable_size(block);
  ++allocations;
  if (in_use > peak) peak = in_use;
  return block;
}

void Give(void* block) {
  if (block == nullptr) return;
  // Measured before the free, as the block cannot be queried afterwards.
  in_use -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

size_t ResetHeapPeak() { return peak = in_use; }
size_t HeapPeak() { return peak; }
size_t HeapAllocations() { return allocations; }

void* operator new(size_t size) { return Take(size); }
void* operator new[](size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, size_t) noexcept { Give(block); }
void operator delete[](void* block, size_t) noexcept { Give(block); }
