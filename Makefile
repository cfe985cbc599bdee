# Two commands are all anyone needs: `make play` and `make test`.
# CI (.ci/run) also runs test-asan, test-clang and check-names; see docs/ci.md.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
CLANG_BUILD_DIR ?= build-clang
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUST_WERROR=ON
# AddressSanitizer and UndefinedBehaviorSanitizer; Bullet without its pool so
# its frees are seen. The benchmarks are left out (they replace malloc).
# Built at -O1 with line tables only: the build is the slowest step of the
# CI, and the reports still name file and line.
ASAN_CMAKE_FLAGS ?= $(CMAKE_FLAGS) -DCRUST_SANITIZE=ON -DCRUST_BULLET_POOL=OFF -DCRUST_BUILD_BENCH=OFF \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
CLANG_CMAKE_FLAGS ?= $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
FUZZ_BUILD_DIR ?= build-fuzz
# Only the fuzz targets and the libraries they link, with Clang at -O1.
FUZZ_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUST_WERROR=ON -DCRUST_FUZZ=ON \
	-DCRUST_BUILD_TESTS=OFF -DCRUST_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# Seconds per target in make fuzz, executions per target in make fuzz-long,
# and how many targets run at a time (one core each).
FUZZ_SECONDS ?= 30
FUZZ_RUNS ?= 10000000
FUZZ_LANES ?= 2
CTEST_ARGS ?= --output-on-failure --timeout 300
GAME_ARGS ?=

.PHONY: deps configure build play test bench clean test-asan test-clang check-names format check-format \
	fuzz fuzz-long fuzz-build soak soak-window

deps:
	@bash scripts/deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/src/app/crust-courier $(GAME_ARGS)

test: build
	@cd $(BUILD_DIR) && ctest $(CTEST_ARGS) -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/crust_bench

# The same tests in their own build folders: the sanitizer build and the
# Clang build, both with warnings as errors.
$(ASAN_BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(ASAN_BUILD_DIR) $(ASAN_CMAKE_FLAGS) >/dev/null

test-asan: deps $(ASAN_BUILD_DIR)/build.ninja
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@cd $(ASAN_BUILD_DIR) && ctest $(CTEST_ARGS) -j $(JOBS)

$(CLANG_BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(CLANG_BUILD_DIR) $(CLANG_CMAKE_FLAGS) >/dev/null

test-clang: deps $(CLANG_BUILD_DIR)/build.ninja
	@cmake --build $(CLANG_BUILD_DIR) -j $(JOBS)
	@cd $(CLANG_BUILD_DIR) && ctest $(CTEST_ARGS) -j $(JOBS)

# The engine's naming rules (src/platform/.clang-tidy), with the Clang build's
# compile commands.
check-names: deps $(CLANG_BUILD_DIR)/build.ninja
	@bash scripts/check-names.sh $(CLANG_BUILD_DIR) $(JOBS)

# The libFuzzer targets (fuzz/, docs/reliability.md): make fuzz runs each
# briefly from its seeds, make fuzz-long for FUZZ_RUNS executions each.
$(FUZZ_BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(FUZZ_BUILD_DIR) $(FUZZ_CMAKE_FLAGS) >/dev/null

fuzz-build: deps $(FUZZ_BUILD_DIR)/build.ninja
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@FUZZ_LANES=$(FUZZ_LANES) bash scripts/fuzz.sh $(FUZZ_BUILD_DIR) short $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	@FUZZ_LANES=$(FUZZ_LANES) bash scripts/fuzz.sh $(FUZZ_BUILD_DIR) long $(FUZZ_RUNS)

# The long soaks (docs/reliability.md): SOAK_LEVELS levels headless in one
# process, once as built (counts and resident memory) and once under the
# leak checker; then ten minutes in a window under Xvfb.
SOAK_LEVELS ?= 1000
SOAK = $(BUILD_DIR)/tests/soak/crust-soak
soak: build
	$(SOAK) --levels $(SOAK_LEVELS)
	LD_PRELOAD=$$(gcc -print-file-name=liblsan.so) \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/leaks.supp $(SOAK) --levels $(SOAK_LEVELS) --no-memory-limit

soak-window: build
	xvfb-run -a -s "-screen 0 1280x1024x24" $(SOAK) --window --minutes 10 --levels 1000000

# Every C++ file of the tree in the style of .clang-format.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h'
format:
	@$(FORMAT_FILES) | xargs -0 clang-format -i

check-format: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(CLANG_BUILD_DIR) $(FUZZ_BUILD_DIR)
