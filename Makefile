# Entry points: `make run` builds and starts the program on the demo database; `make test`
# builds (normal and sanitizer builds) and runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
DEMO ?= demo
# The project's own builds treat every warning as an error.
OWN_FLAGS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: all deps build build-asan run demo test format clean

all: build

deps:
	@sh tools/check-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OWN_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DACDIR_SANITIZE=ON $(OWN_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

demo: build
	@sh tools/prepare-demo.sh $(BUILD) $(DEMO)

run: demo
	@cd $(DEMO) && exec ../$(BUILD)/acdir

test: build build-asan
	@echo "== normal build =="
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
