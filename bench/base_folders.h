// Bases made of the sample trains for the benchmarks: each a kovra.dat in a
// folder of its own, under one temporary folder that goes at exit.
#ifndef VELMORA_BENCH_BASE_FOLDERS_H_
#define VELMORA_BENCH_BASE_FOLDERS_H_

#include <cstddef>
#include <string>

// The folder whose kovra.dat holds `records` records, made at first use.
const std::string& BaseFolder(size_t records);

#endif  // VELMORA_BENCH_BASE_FOLDERS_H_
