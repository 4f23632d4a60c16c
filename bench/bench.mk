# Included from the top Makefile. `make bench` builds the benchmarks in
# build-bench/ and prints every performance figure against its floor. The
# program is built as `make build` and the Debian package build it
# (RelWithDebInfo: -O2, and debug information that is never loaded), so
# that the figures are those of the program users run.
.PHONY: bench

bench:
	@tools/need.sh build bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	python3 bench/run_bench.py build-bench
	python3 bench/booking_bench.py build-bench
	python3 bench/bind_now.py build-bench
