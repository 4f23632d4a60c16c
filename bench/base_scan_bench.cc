// Going through the whole base record by record, as the details and booking
// screens search it and as the list shows it, against the floor: a plain
// loop of read(2) of 35-byte records over the same file. Each is run on
// bases of the sizes given by --base_sizes=N,N,... (run_bench.py gives
// them), the three side by side for each size. Counters: time per record,
// and how far the peaks of heap bytes in use (exact) and of resident memory
// (to the kernel's counting grain of some 100 KiB) rose during the run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "bench/base_folders.h"
#include "bench/heap_count.h"
#include "bench/peak_memory.h"
#include "console/terminal/console.h"
#include "screens/pager.h"
#include "screens/view_base.h"
#include "tests/support/scripted_device.h"
#include "trains/train_file.h"

namespace {

constexpr uint16_t kAbsentNumber = 65535;  // no sample train carries it

// The program's state as at start-up, in the folder of the base.
void EnterBase(size_t records, ScriptedDevice& device) {
  if (chdir(BaseFolder(records).c_str()) != 0) throw std::runtime_error("no base folder");
  ResetProgram(device);
}

// Where the peaks and the count of allocations stood when the timed loop
// began.
struct PeaksBefore {
  long resident_kib = ResetPeakMemory();
  size_t heap_bytes = ResetHeapPeak();
  size_t allocations = HeapAllocations();
};

void SetCounters(benchmark::State& state, size_t records, const PeaksBefore& before) {
  // Read before the counters' own allocations, the heap first.
  size_t allocations = HeapAllocations() - before.allocations;
  size_t heap_growth = HeapPeak() - before.heap_bytes;
  long resident_growth = PeakMemoryKib() - before.resident_kib;
  state.counters["allocations_per_record"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(records),
                         benchmark::Counter::kAvgIterations);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["heap_growth_bytes"] = static_cast<double>(heap_growth);
  state.counters["rss_growth_kib"] = static_cast<double>(resident_growth);
}

void ReadLoop(benchmark::State& state, size_t records) {
  ScriptedDevice device;
  EnterBase(records, device);
  PeaksBefore before;
  for (auto _ : state) {
    int fd = open("kovra.dat", O_RDONLY);
    char record[kTrainRecordSize];
    size_t count = 0;
    while (read(fd, record, sizeof record) == static_cast<ssize_t>(sizeof record)) ++count;
    close(fd);
    benchmark::DoNotOptimize(record);
    if (count != records) return state.SkipWithError("the base is not whole");
  }
  SetCounters(state, records, before);
}

void FindAbsentTrain(benchmark::State& state, size_t records) {
  ScriptedDevice device;
  EnterBase(records, device);
  PeaksBefore before;
  try {
    for (auto _ : state) {
      if (FindTrain(kAbsentNumber) != kNoTrain) return state.SkipWithError("train found");
    }
  } catch (const ProgramStop& stop) {
    return state.SkipWithError(("stopped with " + std::to_string(stop.exit_code)).c_str());
  }
  SetCounters(state, records, before);
}

void ListBase(benchmark::State& state, size_t records) {
  ScriptedDevice device;
  EnterBase(records, device);
  const std::string page_keys(records / kPageRows, ' ');  // one for each full page
  device.Type(page_keys);  // queued before the reset: the queue is no part of the peak
  PeaksBefore before;
  try {
    for (auto _ : state) {
      ViewBase();
      state.PauseTiming();
      if (device.keys_left() != 0) return state.SkipWithError("pages left unturned");
      device.Type(page_keys);
      state.ResumeTiming();
    }
  } catch (const ProgramStop& stop) {
    return state.SkipWithError(("stopped with " + std::to_string(stop.exit_code)).c_str());
  }
  SetCounters(state, records, before);
}

// The sizes of --base_sizes=N,N,..., taken out of the arguments.
std::vector<size_t> TakeBaseSizes(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--base_sizes=";
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!argument.starts_with(kFlag)) continue;
    std::istringstream list{std::string(argument.substr(kFlag.size()))};
    for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoul(size));
    std::copy(argv + i + 1, argv + argc + 1, argv + i);  // argv[argc] is the null pointer
    --argc;
    break;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> base_sizes = TakeBaseSizes(argc, argv);
  if (base_sizes.empty()) {
    std::fprintf(stderr, "usage: %s --base_sizes=N,N,... [benchmark options]\n", argv[0]);
    return 1;
  }
  using Run = void (*)(benchmark::State&, size_t);
  const std::pair<const char*, Run> kRuns[] = {
      {"ReadLoop/", ReadLoop}, {"FindTrain/", FindAbsentTrain}, {"ViewBase/", ListBase}};
  for (size_t records : base_sizes) {
    BaseFolder(records);  // made before any run, so no run pays for it
    for (const auto& [name, run] : kRuns) {
      std::string full_name = name;
      full_name += std::to_string(records);  // appended: g++ 12 warns wrongly on operator+
      benchmark::RegisterBenchmark(full_name.c_str(), run, records)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
