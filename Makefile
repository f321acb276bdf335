# The two set-up commands of a fresh machine are `make run` and `make test`; both
# install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

WINDOWS_BUILD ?= build-windows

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

# The Windows build, cross-compiled with mingw-w64, and its tests under Wine.
windows:
	@bash tools/install-deps.sh windows
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-test: windows
	@bash tools/windows-test.sh $(WINDOWS_BUILD) $(JOBS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
