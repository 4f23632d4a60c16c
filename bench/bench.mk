# Included from the top Makefile. `make bench` builds the benchmarks in
# build-bench/ and prints every performance figure against its floor.
.PHONY: bench

bench:
	@$(MAKE) --no-print-directory tools NEED="cmake:cmake g++:g++ gcc:gcc python3:python3 \
	  strace:strace /usr/include/benchmark/benchmark.h:libbenchmark-dev"
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	python3 bench/run_bench.py build-bench
	python3 bench/booking_bench.py build-bench
	python3 bench/bind_now.py build-bench
