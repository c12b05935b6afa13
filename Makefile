# The two commands a user needs: `make run` and `make test`. Each one first
# installs whatever the machine lacks, then builds what it needs. They build
# in folders of their own (the programs in build/, the test suite in
# build-test/), and each build holds a lock on its folder, so both commands
# may run at once, and a second run of either waits for the first.

BUILD      ?= build
BUILD_TEST ?= build-test
BUILD_SAN  ?= build-sanitize
BUILD_CLANG ?= build-clang
BUILD_TSAN ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# CI sets this: every warning is an error there.
WERROR     ?= OFF

.PHONY: run programs test test-sanitize test-clang test-tsan build-test build-sanitize build-clang \
        build-tsan \
        deps deps-test deps-ci format format-check bench fuzz clean

run: programs
	@$(BUILD)/bin/iskal

# The programs only (the CMake target iskal_programs), quietly: the build's
# output is shown when it fails.
programs: deps
	@mkdir -p $(BUILD)
	@echo "Building the programs in $(BUILD)/ ..."
	@flock $(BUILD)/.lock sh -c '\
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >$(BUILD)/build.log 2>&1 && \
	  cmake --build $(BUILD) -j $(JOBS) --target iskal_programs >>$(BUILD)/build.log 2>&1' \
	  || { cat $(BUILD)/build.log; echo "The build failed; its output is above and in $(BUILD)/build.log."; exit 1; }

test: build-test
	cd $(BUILD_TEST) && flock .lock ctest --output-on-failure -j $(JOBS) --timeout 300

test-sanitize: build-sanitize
	cd $(BUILD_SAN) && flock .lock ctest --output-on-failure -j $(JOBS) --timeout 600

test-clang: build-clang
	cd $(BUILD_CLANG) && flock .lock ctest --output-on-failure -j $(JOBS) --timeout 300

# The threads, under ThreadSanitizer, in build-tsan/: the tests of the
# frame tracer and the band tracer, of the Draw command and of
# iskalrender's frame, PNG picture and progress bar that run them, of the
# screen and its presenter thread, and the tests of the programs that draw
# (iskal's Draw, showiskal, iskalview and its file's watch, the screen on
# pseudo-terminals, in tmux and GNU screen), whose programs are built with
# it too. scripts/tsan.supp names what chafa's uninstrumented threads make
# it report.
TSAN_TESTS = frame_tracer_test band_tracer_test draw_threads_test render_test key_watch_test pass_order_test \
             render_frame_test render_picture_test progress_test screen_test iskal_draw_test showiskal_test \
             screen_terminal_test screen_tmux_test scene_watch_test iskalview_test
TSAN_SUITES = FrameTracer|BandTracer|DrawThreads|DrawField|KeyWatch|PassOrder|RenderFrame|RenderPicture|Progress|Screen|Draw|\
              ViewerProgram|ScreenTerminal|ScreenTmux|ScreenGnuScreen|SceneWatch|ViewProgram|ViewTmux

test-tsan: build-tsan
	cd $(BUILD_TSAN) && TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp halt_on_error=1 $(TSAN_OPTIONS)" \
	  flock .lock ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  -R '^($(TSAN_SUITES))\.'

# configure_and_build(folder, cmake options): one build folder, under its lock.
define configure_and_build
	@mkdir -p $(1)
	flock $(1)/.lock sh -c 'cmake -S . -B $(1) -DISKAL_TESTS=ON -DISKAL_WERROR=$(WERROR) $(2) >/dev/null && \
	  cmake --build $(1) -j $(JOBS)'
endef

build-test: deps-test
	$(call configure_and_build,$(BUILD_TEST),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DISKAL_BENCHMARKS=ON)

build-sanitize: deps-test
	$(call configure_and_build,$(BUILD_SAN),-DCMAKE_BUILD_TYPE=Debug -DISKAL_SANITIZE=ON)

build-tsan: deps-test
	@mkdir -p $(BUILD_TSAN)
	flock $(BUILD_TSAN)/.lock sh -c 'cmake -S . -B $(BUILD_TSAN) -DISKAL_TESTS=ON -DISKAL_WERROR=$(WERROR) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DISKAL_TSAN=ON >/dev/null && \
	  cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TESTS)'

build-clang: deps-ci
	$(call configure_and_build,$(BUILD_CLANG),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++)

deps:
	@scripts/install-deps programs

deps-test:
	@scripts/install-deps test

deps-ci:
	@scripts/install-deps ci

bench: build-test
	$(BUILD_TEST)/bench/trace_bench

# The fuzz targets, built by clang in build-fuzz/, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 30
fuzz: deps-ci
	JOBS=$(JOBS) WERROR=$(WERROR) scripts/fuzz $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps-ci
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(BUILD_TEST) $(BUILD_SAN) $(BUILD_CLANG) $(BUILD_TSAN) build-fuzz
