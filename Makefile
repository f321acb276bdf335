# The two set-up commands of a fresh machine are `make run` and `make test`; both
# install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The Windows builds, one folder for each architecture: build-windows/x86_64 and
# build-windows/i686.
WINDOWS_BUILD ?= build-windows
WINDOWS_ARCHES ?= x86_64 i686

.PHONY: all deps configure build run test package bench bench-build bench-windows fuzz format clean \
  windows windows-test

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run needs a display (DISPLAY and WAYLAND_DISPLAY are both empty)." >&2; exit 1; fi
	@$(MAKE) --no-print-directory build
	@bash tools/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package of the program, build/quenlor_<version>_<arch>.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

# Every benchmark in one table. The Windows part (bench/windows_bench.cpp) runs when Wine
# and the mingw-w64 toolchain are installed (make windows installs them), on a Windows
# build made first; without them its row is left out. `make bench-windows` runs it alone.
WINDOWS_TOOLS_THERE = $(shell command -v wine >/dev/null && \
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && echo yes)

bench-build: deps
	@cmake -S . -B $(BUILD) -DQUENLOR_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

bench: bench-build
	@if [ -n "$(WINDOWS_TOOLS_THERE)" ]; then \
	  $(MAKE) --no-print-directory windows WINDOWS_BUILD=$(WINDOWS_BUILD) JOBS=$(JOBS); fi
	@QUENLOR_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) bash tools/bench.sh $(BUILD)

bench-windows: bench-build windows
	@QUENLOR_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) bash tools/bench.sh $(BUILD) windows_bench

fuzz: deps
	@bash tools/fuzz.sh $(or $(SECONDS_EACH),60)

# The Windows builds, cross-compiled with mingw-w64, and their tests under Wine. Each
# folder is configured once, with its toolchain file (cmake reads a toolchain file only
# when it makes the cache); later runs only build, and cmake re-runs itself when a
# CMakeLists.txt changed.
windows:
	@bash tools/install-deps.sh windows
	@for arch in $(WINDOWS_ARCHES); do \
	  dir=$(WINDOWS_BUILD)/$$arch; \
	  if [ ! -f $$dir/CMakeCache.txt ]; then \
	    cmake -S . -B $$dir -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$$arch.cmake \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1; \
	  fi; \
	  cmake --build $$dir -j $(JOBS) || exit 1; \
	done

windows-test: windows
	@bash tools/windows-test.sh $(WINDOWS_BUILD) $(JOBS) $(WINDOWS_ARCHES)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
