# Entry points: `make run` builds the program and the demo seeder and starts the program on the
# demo database; `make test` builds (normal and sanitizer builds, which it tests; GCC and clang
# Release builds, which must compile warning-free; the packager's build without the tests; the
# Windows build, whose suites run under wine) and runs every test. `make package` makes the
# Debian package from the packager's build, `make package-windows` the Windows zip.
# Sub-makes (cmake --build) print no "Entering directory" lines.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
CLANG_BUILD ?= build-clang
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows
DEMO ?= demo
# The project's own builds treat every warning as an error.
OWN_FLAGS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: all deps build build-demo build-asan build-release build-clang build-package package run \
	demo test fuzz reliability-full bench-share format clean windows package-windows test-windows

all: build

deps:
	@sh scripts/check-deps.sh test

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DACDIR_PRINT=ON \
	  $(OWN_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The demo needs only the program and the seeder (and what they link) from the normal build, and
# only their packages (scripts/check-deps.sh run): without the test packages the build is
# configured without the tests and acdir-print, until `make build` or `make test` has them.
build-demo:
	@sh scripts/check-deps.sh run
	@all=OFF; sh scripts/check-deps.sh test --have && all=ON; \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$$all \
	  -DACDIR_PRINT=$$all $(OWN_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target acdir acdir-seed

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DACDIR_SANITIZE=ON $(OWN_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Release builds as a packager makes them (-O3), with GCC and with clang: compiled, warning-free,
# so that an optimiser-only warning cannot come back unnoticed.
build-release: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release $(OWN_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

build-clang: deps
	@CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release $(OWN_FLAGS) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# The Windows programs, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake) into
# build-windows/: acdir.exe and the four tools, statically linked, and their suites, which
# `make test` runs under wine (the interplay test with the Linux programs of $(BUILD) too).
windows: deps
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DACDIR_LINUX_BUILD=$(abspath $(BUILD)) $(OWN_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# build-windows/acdir-VERSION-windows-x64.zip: the five programs, README and licence (CR LF)
# and the example list; unpacked anywhere, it runs without an installer.
package-windows: windows
	@cmake --build $(WINDOWS_BUILD) --target package-windows
	@echo "$$(ls $(WINDOWS_BUILD)/acdir-*-windows-x64.zip)"

demo: build-demo
	@sh scripts/prepare-demo.sh $(BUILD) $(DEMO)

run: demo
	@cd $(DEMO) && exec ../$(BUILD)/acdir

# The packager's build: Release, installed under /usr, with Debian's hardening flags, without the
# tests (BUILD_TESTING=OFF; GoogleTest and Google Benchmark made unfindable and their headers
# shadowed by ones that stop the build, so the build shows it needs neither). Warnings stay
# warnings here, as in any packager's build.
PACKAGE_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all
build-package: deps
	@CFLAGS="$$($(PACKAGE_FLAGS) dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  CXXFLAGS="$$($(PACKAGE_FLAGS) dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$($(PACKAGE_FLAGS) dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
	  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)

# build-package/acdir_VERSION_ARCH.deb, then lintian --pedantic on it (fails on an error, a warning
# or a pedantic remark; lists the informational ones).
package: build-package
	@sh scripts/check-deps.sh package
	@rm -f $(PACKAGE_BUILD)/*.deb && cd $(PACKAGE_BUILD) && cpack -G DEB
	@lintian --pedantic --fail-on error,warning,pedantic --tag-display-limit 0 $(PACKAGE_BUILD)/acdir_*.deb

test: build build-asan build-release build-clang build-package windows
	@echo "== normal build =="
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== Windows build, under wine =="
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows build's tests alone.
test-windows: windows
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets of tests/fuzz, FUZZ_SECONDS each (clang 14; see scripts/run-fuzzers.sh).
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/run-fuzzers.sh $(FUZZ_SECONDS)

# The reliability suite's full runs (doc/developers.md, "Reliability suite"): every fault point and 400 crash
# points of INSTALL in the normal build, and the 100,000-key monkey run under the sanitizers.
reliability-full: build build-asan
	@cd $(BUILD) && ACDIR_RELIABILITY_FULL=1 ctest --output-on-failure -j $(JOBS) -R 'FaultInjection|CrashAtEveryWrite|SharingStress'
	@cd $(ASAN_BUILD) && ACDIR_MONKEY_KEYS=100000 ctest --output-on-failure -R 'Monkey\.'

# The share benchmark (bench/share_bench.cpp) in the Release build: the program's operations on
# the local disk and on a FUSE file system that delays every request, at 1 ms and at 5 ms a
# request over a link of 10 Mbit/s, with their requests, bytes and floors; it fails when an
# operation's requests are over its budget. Needs libfuse3 and fuse3 (`make deps` installs them)
# and the right to mount. BENCH_ARGS replace the defaults, for example
# BENCH_ARGS="--delay-us 2000 --runs 5".
BENCH_ARGS ?= --delay-us 1000,5000 --mbit 10
bench-share: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release $(OWN_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target acdir_share_bench
	@$(RELEASE_BUILD)/bench/acdir_share_bench $(BENCH_ARGS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(CLANG_BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) \
	  build-fuzz
