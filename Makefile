# The two set-up commands of a fresh machine are `make run` and `make test`; both
# install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

WINDOWS_BUILD ?= build-windows

.PHONY: all deps configure build run test package bench fuzz format clean windows windows-test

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

bench: deps
	@cmake -S . -B $(BUILD) -DQUENLOR_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bash tools/bench.sh $(BUILD)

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
