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
CTEST_ARGS ?= --output-on-failure --timeout 300
GAME_ARGS ?=

.PHONY: deps configure build play test bench levels check-levels clean test-asan test-clang check-names format check-format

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

# The engine's naming rules (src/platform/.clang-tidy), with the Clang build's
# compile commands.
check-names: deps $(CLANG_BUILD_DIR)/build.ninja
	@bash scripts/check-names.sh $(CLANG_BUILD_DIR) $(JOBS)

# Every C++ file of the tree in the style of .clang-format.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h'
format:
	@$(FORMAT_FILES) | xargs -0 clang-format -i

check-format: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(CLANG_BUILD_DIR)
