# Entry points: `make run` builds and starts the program on the demo database; `make test`
# builds (normal and sanitizer builds, which it tests; GCC and clang Release builds, which must
# compile warning-free) and runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
CLANG_BUILD ?= build-clang
DEMO ?= demo
# The project's own builds treat every warning as an error.
OWN_FLAGS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: all deps build build-asan build-release build-clang run demo test fuzz reliability-full format clean

all: build

deps:
	@sh tools/check-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OWN_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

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

demo: build
	@sh tools/prepare-demo.sh $(BUILD) $(DEMO)

run: demo
	@cd $(DEMO) && exec ../$(BUILD)/acdir

test: build build-asan build-release build-clang
	@echo "== normal build =="
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets of tests/fuzz, FUZZ_SECONDS each (clang 14; see tools/run-fuzzers.sh).
FUZZ_SECONDS ?= 60
fuzz:
	@sh tools/run-fuzzers.sh $(FUZZ_SECONDS)

# The reliability suite's full runs (README, "Reliability suite"): every fault point and 400 crash
# points of INSTALL in the normal build, and the 100,000-key monkey run under the sanitizers.
reliability-full: build build-asan
	@cd $(BUILD) && ACDIR_RELIABILITY_FULL=1 ctest --output-on-failure -j $(JOBS) -R 'FaultInjection|CrashAtEveryWrite'
	@cd $(ASAN_BUILD) && ACDIR_MONKEY_KEYS=100000 ctest --output-on-failure -R 'Monkey\.'

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(CLANG_BUILD) build-fuzz
