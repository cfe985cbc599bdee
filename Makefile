# Two commands are all anyone needs: `make play` and `make test`.
# CI (.ci/run) also runs test-asan, test-tsan, test-clang, check-names and fuzz; see docs/ci.md.
# `make` alone lists the targets.
BUILD_DIR ?= build
# `make play`, `make install` and `make package` build only the game, in a
# folder of their own, without warnings as errors: a newer compiler's new
# warning never stops a player.
PLAY_BUILD_DIR ?= build-play
PLAY_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUST_BUILD_TESTS=OFF -DCRUST_BUILD_BENCH=OFF
PREFIX ?= /usr/local
ASAN_BUILD_DIR ?= build-asan
CLANG_BUILD_DIR ?= build-clang
TSAN_BUILD_DIR ?= build-tsan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUST_WERROR=ON
# AddressSanitizer and UndefinedBehaviorSanitizer; Bullet without its pool so
# its frees are seen. The benchmarks are left out (they replace malloc).
# Built at -O1 with line tables only: the build is the slowest step of the
# CI, and the reports still name file and line.
ASAN_CMAKE_FLAGS ?= $(CMAKE_FLAGS) -DCRUST_SANITIZE=ON -DCRUST_BULLET_POOL=OFF -DCRUST_BUILD_BENCH=OFF \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# ThreadSanitizer, at -O1 with line tables like the sanitizer build; only
# the tests whose code runs on several threads are built (tests/CMakeLists.txt).
TSAN_CMAKE_FLAGS ?= $(CMAKE_FLAGS) -DCRUST_TSAN=ON -DCRUST_BUILD_BENCH=OFF \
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
CTEST_ARGS ?= --output-on-failure --timeout 300 --no-tests=error
GAME_ARGS ?=

.PHONY: help deps configure build build-game play test bench levels check-levels clean test-asan test-clang test-tsan \
	check-names format check-format install uninstall package fuzz fuzz-long fuzz-build soak soak-window

help:
	@echo "make play        build the game and play it (GAME_ARGS=\"...\" passes options)"
	@echo "make test        build everything and run every test, warnings as errors"
	@echo "make install     install the game under PREFIX (now $(PREFIX)); make uninstall removes it"
	@echo "make package     build a Debian package of the game in $(PLAY_BUILD_DIR)/"
	@echo "make bench       build and run the benchmarks"
	@echo "make levels      make the level templates from their sketches (docs/levels.md)"
	@echo "make check-levels check every level: its rules and a ride by the driver"
	@echo "make test-asan   the tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
	@echo "make test-clang  the tests built with Clang"
	@echo "make test-tsan   the tests that use threads, built with ThreadSanitizer"
	@echo "make fuzz        every fuzz target for FUZZ_SECONDS (now $(FUZZ_SECONDS)); make fuzz-long for FUZZ_RUNS runs"
	@echo "make soak        $(SOAK_LEVELS) levels in one process, then under the leak checker; make soak-window: 10 min under Xvfb"
	@echo "make check-names the engine's naming rules (clang-tidy)"
	@echo "make format      format every C++ file; make check-format only checks"
	@echo "make clean       remove every build folder"

deps:
	@bash scripts/deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

$(PLAY_BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(PLAY_BUILD_DIR) $(PLAY_CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build-game: deps $(PLAY_BUILD_DIR)/build.ninja
	@cmake --build $(PLAY_BUILD_DIR) -j $(JOBS) --target crust-courier

play: build-game
	$(PLAY_BUILD_DIR)/src/app/crust-courier $(GAME_ARGS)

install: build-game
	@cmake --install $(PLAY_BUILD_DIR) --prefix $(PREFIX)

# Removes what the last install put down (the install manifest).
uninstall:
	@test -f $(PLAY_BUILD_DIR)/install_manifest.txt || { echo "nothing was installed from $(PLAY_BUILD_DIR)"; exit 1; }
	@xargs -d '\n' rm -f -- < $(PLAY_BUILD_DIR)/install_manifest.txt
	@echo "removed $$(wc -l < $(PLAY_BUILD_DIR)/install_manifest.txt) files"

package: build-game
	@cd $(PLAY_BUILD_DIR) && cpack -G DEB

test: build
	@cd $(BUILD_DIR) && ctest $(CTEST_ARGS) -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/crust_bench

# Level sketches (assets/Levels/*.level) into their level templates, and
# the level check over the game's levels (docs/levels.md).
LEVEL_DIR = assets/Resources/Prefabs/level
levels: build
	@for sketch in assets/Levels/*.level; do \
		$(BUILD_DIR)/tools/levelmaker/crust-levelmaker $$sketch $(LEVEL_DIR)/$$(basename $$sketch .level).template || exit 1; \
	done

check-levels: build
	$(BUILD_DIR)/src/app/crust-courier --check-levels $(GAME_ARGS)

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

$(TSAN_BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(TSAN_BUILD_DIR) $(TSAN_CMAKE_FLAGS) >/dev/null

test-tsan: deps $(TSAN_BUILD_DIR)/build.ninja
	@cmake --build $(TSAN_BUILD_DIR) --target threaded_platform_tests threaded_game_tests -j $(JOBS)
	@cd $(TSAN_BUILD_DIR) && ctest $(CTEST_ARGS) -j $(JOBS)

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
	rm -rf $(BUILD_DIR) $(PLAY_BUILD_DIR) $(ASAN_BUILD_DIR) $(CLANG_BUILD_DIR) $(TSAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
