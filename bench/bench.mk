# Included from the top Makefile.
# `make sample-base` puts the sample trains into demo/kovra.dat unless a base
# is there already; `make bench` builds the benchmarks in build-bench/ and
# prints every performance figure against its floor.
.PHONY: sample-base bench

sample-base: build
	@mkdir -p demo
	build/velmora-sample demo

bench:
	@$(MAKE) --no-print-directory tools NEED="cmake:cmake g++:g++ gcc:gcc python3:python3 \
	  strace:strace /usr/include/benchmark/benchmark.h:libbenchmark-dev"
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	python3 bench/run_bench.py build-bench
