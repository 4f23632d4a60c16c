# Fuzzing with libFuzzer under AddressSanitizer and UBSan, for the top
# Makefile to include. `make fuzz-check` builds build-fuzz/ with clang and
# runs each target for a few seconds; `make fuzz` runs each for
# FUZZ_SECONDS. What a target finds is kept in build-fuzz/fuzz-findings/.
FUZZ_ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST)))..)
FUZZ_BUILD ?= $(FUZZ_ROOT)/build-fuzz
FUZZ_TARGETS := number time keys session
FUZZ_SECONDS ?= 60
FUZZ_CHECK_SECONDS := 4
FUZZ_JOBS ?= $(shell nproc)

.PHONY: fuzz-check fuzz fuzz-build

fuzz-build:
	@$(FUZZ_ROOT)/tools/need.sh fuzz
	@echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' | \
	  clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null || \
	  { echo "the libFuzzer runtime is missing: apt-get install $$($(FUZZ_ROOT)/tools/need.sh --list fuzz)"; \
	    exit 1; }
	CC=clang CXX=clang++ cmake -S $(FUZZ_ROOT) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(FUZZ_JOBS)

fuzz-check: fuzz-build
	@$(FUZZ_ROOT)/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS) $(FUZZ_TARGETS)

fuzz: fuzz-build
	@$(FUZZ_ROOT)/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)
