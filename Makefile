# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is missing, builds, and runs the program
#   make test  installs what is missing, builds, and runs the tests
# Reliability checks (each installs what it needs first):
#   make test-asan   the whole suite under ASan + UBSan with leak checking
#   make test-tsan   the bridge and end-to-end tests under TSan
#   make fuzz        every fuzz target for FUZZ_SECONDS (60) each;
#                    a longer run: make fuzz FUZZ_SECONDS=3600
#   make wincheck    syntax check of the Windows-only sources (mingw-w64)
#   make soak        one million readings through the whole chain at a rate
#                    the program sustains, and a million at an overload
#   make soak-windows  the soak built for 32-bit Windows, under Wine, at its
#                    own sustained and overload rates (not in CI)
#   make test-release  a user's pass through the Linux release archive
# 32-bit Windows, cross-built here (Qt's base module is built once into
# ~/.cache/meterview, MV_CACHE_DIR overrides), in the one folder build-windows/:
#   make windows     the staged Windows folder build-windows/stage/, its zip
#                    build-windows/meterview-<version>-win32.zip and the
#                    installer build-windows/meterview-<version>-win32.msi
#   make test-windows  the Windows tests under Wine on a virtual X display
# The Linux release (a portable folder as a .tar.gz, in build-release/):
#   make release
# The chart's randomized repaint check, longer than the suite's 15 s a ratio,
# from any seed, at each ratio side by side (RATIOS narrows them):
#   make chart-check SEED=1 SECONDS=300
# Benchmarks (print their figures; not tests):
#   make bench       the chart repaint, the Excel export and the journal's
#                    recovery benchmarks
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
WINBUILD ?= build-windows
SOAK_READINGS ?= 1000000
SEED ?= 1
SECONDS ?= 120
RATIOS ?= 1 1.25 1.5 1.75 2 3

.PHONY: chart-check run test bench build configure clean test-asan test-tsan fuzz wincheck soak bench-configure \
        windows windows-configure test-windows release test-release soak-windows

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run:
	scripts/install-deps.sh run
	$(MAKE) build
	scripts/run.sh $(BUILD)/stage/meterview

test:
	scripts/install-deps.sh test
	$(MAKE) build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

chart-check: build
	@pids=; for r in $(RATIOS); do \
	    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$$r MV_CHART_SEED=$(SEED) MV_CHART_SECONDS=$(SECONDS) \
	        $(BUILD)/tests/chart/tst_chartdifferential > $(BUILD)/chart-check-$$r.log 2>&1 & pids="$$pids $$!"; \
	done; status=0; for p in $$pids; do wait $$p || status=1; done; \
	for r in $(RATIOS); do echo "ratio $$r:"; grep -E "FAIL|sequences|^  |Totals" $(BUILD)/chart-check-$$r.log; done; \
	exit $$status

test-asan test-tsan: test-%:
	scripts/install-deps.sh ci
	cmake --preset $*
	cmake --build --preset $* -j$(JOBS)
	ctest --preset $* -j$(JOBS)

fuzz:
	scripts/install-deps.sh ci
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS) --target fuzz_targets
	scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

wincheck:
	scripts/install-deps.sh ci
	scripts/wincheck.sh

windows-configure:
	scripts/install-deps.sh windows
	qt=$$(scripts/build-qt-windows.sh) && cmake -S . -B $(WINBUILD) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake -DMV_QT_PREFIX="$$qt"

windows: windows-configure
	cmake --build $(WINBUILD) -j$(JOBS) --target windows_zip windows_msi

# The installer's tests install the built installer.
test-windows: windows-configure
	cmake --build $(WINBUILD) -j$(JOBS) --target all windows_msi
	scripts/test-windows.sh $(WINBUILD)

# The release is built in a folder of its own, optimised, without the suite;
# its tests unpack the archive and use it as a user would.
release:
	scripts/install-deps.sh run
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMV_BUILD_TESTS=OFF -DMV_RELEASE_TESTS=ON
	cmake --build build-release -j$(JOBS) --target package

test-release: release
	scripts/install-deps.sh release
	cd build-release && ctest --output-on-failure -j$(JOBS)

# The benchmarks and the soak share one optimised build folder.
bench-configure:
	scripts/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_BUILD_BENCH=ON -DMV_BUILD_TESTS=OFF

bench: bench-configure
	cmake --build build-bench -j$(JOBS) --target chartbench bench_export recoverybench
	QT_QPA_PLATFORM=offscreen build-bench/bench/chart/chartbench
	QT_QPA_PLATFORM=offscreen build-bench/bench/export/bench_export
	build-bench/bench/journal/layout/recoverybench

soak: bench-configure
	cmake --build build-bench -j$(JOBS) --target soak
	build-bench/bench/soak/layout/soak

# The Windows soak has an optimised folder of its own, without the suite.
soak-windows:
	scripts/install-deps.sh windows
	qt=$$(scripts/build-qt-windows.sh) && cmake -S . -B build-windows-bench \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake -DMV_QT_PREFIX="$$qt" \
	    -DCMAKE_BUILD_TYPE=Release -DMV_BUILD_BENCH=ON -DMV_BUILD_TESTS=OFF
	cmake --build build-windows-bench -j$(JOBS) --target soak
	scripts/soak-windows.sh build-windows-bench $(SOAK_READINGS)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-bench build-release $(WINBUILD) build-windows-bench
