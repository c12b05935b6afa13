# The two commands a user needs: `make run` and `make test`. Each one first
# installs whatever the machine lacks, then builds what it runs.

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test test-sanitize build build-sanitize deps format format-check bench clean

run: build
	$(BUILD)/bin/iskal

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-sanitize: build-sanitize
	cd $(BUILD_SAN) && ctest --output-on-failure -j $(JOBS) --timeout 600

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DISKAL_TESTS=ON -DISKAL_BENCHMARKS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DISKAL_SANITIZE=ON -DISKAL_TESTS=ON >/dev/null
	cmake --build $(BUILD_SAN) -j $(JOBS)

deps:
	@scripts/install-deps

bench: build
	$(BUILD)/bench/trace_bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
