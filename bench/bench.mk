# Included from the top Makefile. `make bench` builds the benchmarks in
# build-bench/ and prints every performance figure against its floor.
.PHONY: bench

bench:
	@tools/need.sh build bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	python3 bench/run_bench.py build-bench
	python3 bench/booking_bench.py build-bench
	python3 bench/bind_now.py build-bench
