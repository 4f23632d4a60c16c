# Two commands matter: `make run` builds the program and starts it in demo/,
# `make test` builds and runs every check in stages and says how each went
# in one line (tools/stage.sh): the builds, make lint, the layer check, the
# unit tests and the end-to-end tests on a build with AddressSanitizer and
# UBSan, a sample of the fault injection, a few seconds of each fuzz
# target, the check of the Debian package and the hardening of the
# programs users run; a stage that fails shows what went wrong. `make unit`
# runs the unit tests alone, `make package` makes and checks the Debian
# packages.
#
# The packages that each target needs are listed once, in tools/need.sh, by
# the target's name: what is missing is installed where that can be done,
# and otherwise named.
JOBS ?= $(shell nproc)
# The time that dated files of a build take (the manual pages' dates, the
# package's files): the last commit's unless it is set, so that two builds
# of one commit give the same bytes.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif
CTEST := ctest --test-dir build-test --output-on-failure --no-tests=error -j $(JOBS)
STAGE := tools/stage.sh build-test/stage-logs

.PHONY: run build sample-base test test-build unit lint faults stress package hardening

build:
	@tools/need.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

# The program's exit code is the recipe's, so that a failure stop fails the
# make: make names the code ("Error 106") and itself exits with 2.
run: build sample-base
	@cd demo && ../build/velmora

# The sample trains in demo/kovra.dat, unless a base is there already.
sample-base: build
	@mkdir -p demo
	build/velmora-sample demo

# What every stage needs is looked for first, so that what is missing is
# installed, or named, all at once.
test:
	@tools/need.sh test
	@$(STAGE) build $(MAKE) --no-print-directory test-build build
	@$(STAGE) lint $(MAKE) --no-print-directory lint
	@$(STAGE) layers $(CTEST) -L layers
	@$(STAGE) unit $(CTEST) -L unit
	@$(STAGE) end-to-end $(CTEST) -L e2e
	@$(STAGE) faults $(CTEST) -L faults
	@$(STAGE) fuzz $(MAKE) --no-print-directory fuzz-check
	@$(STAGE) package $(MAKE) --no-print-directory package
	@$(STAGE) hardening $(MAKE) --no-print-directory hardening

# The C and C++ files as clang-format (.clang-format) has them, and the
# program's own code as clang-tidy (.clang-tidy) wants it, on the test
# build's compile commands. Of what clang-tidy prints, the counts of the
# warnings it did not show ("NNNN warnings generated.", those in headers
# not its own) are left out.
LINT_FOLDERS := app console trains screens tools
lint: test-build
	@tools/need.sh lint
	find $(LINT_FOLDERS) tests fuzz bench -name '*.cc' -o -name '*.h' -o -name '*.c' | \
	  xargs clang-format --dry-run -Werror
	find $(LINT_FOLDERS) -name '*.cc' | xargs -P $(JOBS) -n 2 clang-tidy -p build-test --quiet \
	  >build-test/clang-tidy.log 2>&1; status=$$?; \
	  grep -Ev '^[0-9]+ warnings? generated\.$$' build-test/clang-tidy.log; exit $$status

# The unit test binaries of the test build, without the end-to-end, fault
# injection and fuzz runs: seconds, for the edit-build-test loop.
unit: test-build
	$(CTEST) -L unit

# The built program under a fault in every call number of every kind of
# file system call, a booking killed at every call, and every power cut
# state modelled (tests/faults/); make test runs a sample of each.
FAULT_SHIM := build-test/tests/faults/libvelmora_fault_shim.so
faults: test-build
	@tools/need.sh faults
	python3 tests/faults/test_fault_injection.py build-test/velmora $(FAULT_SHIM) --all
	python3 tests/faults/test_kill.py build-test/velmora $(FAULT_SHIM) --all
	python3 tests/faults/test_power_cut.py build-test/velmora --all

# Many windows on one base for a minute: 32 copies of the release build at a
# time with their keys piped in (tests/stress/); make test runs a short run.
# Some copies are killed on the way, as windows closed by force. Prints the
# operations a second and the longest wait for a lock.
stress: build
	@tools/need.sh stress
	python3 tests/stress/stress.py build/velmora --copies 32 --operations 40 --seconds 60 \
	  --traced 2 --kills 200

test-build:
	@tools/need.sh build test-build
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=ON \
	  -DVELMORA_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)

# The Debian packages, source and binary, built by dpkg-buildpackage in a
# clean copy of the tree (tools/build_package.sh) into build/package/, and
# checked (tests/package/check_package.sh).
package:
	@tools/need.sh package
	tools/build_package.sh build/package $(JOBS)
	tests/package/check_package.sh build/package/velmora_*.changes

# The hardening of the release build's programs, read from their ELF files
# (tests/release/), after the check's own cases.
hardening: build
	@tools/need.sh hardening
	python3 tests/release/hardening_test.py build/velmora build/velmora-sample

include bench/bench.mk
include fuzz/fuzz.mk
