// Resident memory of this process, for a peak measured per benchmark: the
// kernel's high-water mark can be set back to what is resident now.
#ifndef VELMORA_BENCH_PEAK_MEMORY_H_
#define VELMORA_BENCH_PEAK_MEMORY_H_

// Sets the peak back to the memory resident now and gives that, in KiB.
// Where the kernel refuses, the peak stays that of the whole run so far.
long ResetPeakMemory();

// The highest resident memory since the last reset, in KiB.
long PeakMemoryKib();

#endif  // VELMORA_BENCH_PEAK_MEMORY_H_
