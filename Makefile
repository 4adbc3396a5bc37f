# make run: build and play.  make test: build and pass every test, also with sanitizers.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: deps build run test test-release test-sanitize bench format format-check clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/Vorngame

test: test-release test-sanitize

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS) --timeout 900

bench: build
	$(BUILD)/tools/bench/vorn_bench

# The tree's one format (.clang-format).
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: 
	@scripts/install-deps.sh
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
