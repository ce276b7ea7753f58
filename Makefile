# Thin wrapper around CMake. `make test` configures, builds and runs every test; `make run` builds
# the program and runs it, on a demo collection when ARGS is empty. `make windows` cross-compiles
# vantorel.exe with MinGW-w64; `make windows-test` also builds the Windows tests and runs them
# under Wine.
BUILD_DIR ?= build
CMAKE_ARGS ?=
PREFIX ?= /usr/local
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

VANTOREL := $(BUILD_DIR)/main/vantorel
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_CMAKE_ARGS ?=
DEMO_DIR := $(BUILD_DIR)/demo
DEMO_ARGS := $(DEMO_DIR)/Films $(DEMO_DIR)/Music $(DEMO_DIR)/Photos 4482Mb

.PHONY: all configure build test bench bench-quick bench-iso bench-reports bench-search bench-span \
	fuzz run demo install format \
	clean windows \
	windows-configure windows-test

all: build

configure:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --no-tests=error

# Reading speed and peak memory against du on three generated trees; see bench/README.md.
bench: build
	bash bench/scan-vs-du.sh $(BUILD_DIR)

# Whole runs whose output runs to millions of lines, written to a file; see bench/README.md.
bench-reports: build
	bash bench/reports-to-file.sh $(BUILD_DIR)

# The same collections with --iso and without it, side by side; see bench/README.md.
bench-iso: build
	bash bench/iso-against-bytes.sh $(BUILD_DIR)

# The search against visiting every combination and against CBC; see bench/README.md.
bench-search: build
	$(BUILD_DIR)/bench/search_bench $(ARGS)

# Plans of whole collections onto several media: media against the bound, first and best fit,
# fpart and dirsplit, time and memory; see bench/README.md.
bench-span: build
	mkdir -p $(BUILD_DIR)/span-bench
	$(BUILD_DIR)/bench/span_bench --peers $(BUILD_DIR)/span-bench --program $(VANTOREL) \
		--measure $(BUILD_DIR)/bench/run_measured $(ARGS)

# Every benchmark once, in a quick mode, so that none of them rots: smaller trees and collections,
# one run each. Times on a shared machine mean little, so none is judged; that they run at all, and
# that the searches' reports and the media agree, is the point.
bench-quick: build
	RUNS=1 SHAPES="tree chain" bash bench/scan-vs-du.sh $(BUILD_DIR)
	RUNS=1 JUDGE=0 bash bench/reports-to-file.sh $(BUILD_DIR)
	$(BUILD_DIR)/bench/search_bench --quick --no-cbc
	$(BUILD_DIR)/bench/span_bench --quick --seeds 1 $(SPAN_QUICK)

# The fuzz targets (tests/fuzz), built with Clang in their own folder and run for FUZZ_SECONDS each.
SPAN_QUICK ?= literature realistic
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 20
fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_Options fuzz_Volume fuzz_NativeNames \
		fuzz_GraftPoint fuzz_Search
	for target in Options Volume NativeNames GraftPoint Search; do \
		mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$target && \
		$(FUZZ_BUILD_DIR)/tests/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) \
			-print_final_stats=1 $(FUZZ_BUILD_DIR)/corpus/$$target || exit 1; \
	done

demo:
	bash tools/make-demo.sh $(DEMO_DIR)

ifeq ($(strip $(ARGS)),)
run: configure demo
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vantorel
	$(VANTOREL) $(DEMO_ARGS)
else
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vantorel
	$(VANTOREL) $(ARGS)
endif

install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vantorel
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# The Debian package, $(BUILD_DIR)/vantorel_<version>_<arch>.deb; see packaging/CMakeLists.txt.
.PHONY: deb
deb: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vantorel
	cd $(BUILD_DIR) && cpack -G DEB

windows-configure:
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		$(WINDOWS_CMAKE_ARGS)

# Only the program: $(WINDOWS_BUILD_DIR)/main/vantorel.exe.
windows: windows-configure
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target vantorel

windows-test: windows-configure
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR)
