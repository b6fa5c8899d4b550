# The two commands of the README: `make run` and `make test`; `make bench` for the benchmarks
# (`make bench BENCH_ARGS="--rounds 5 --idle 1"` to change their rounds or the start-up row's idle time).
JOBS ?= $(shell nproc)
RUN_DIR := build/run
TEST_DIR := build/test
BENCH_DIR := build/bench
BENCHES := youtube_upload_bench linkedin_upload_bench meta_relay_bench tls_reuse_bench four_uploads_bench \
           startup_bench relay_fetch_bench panels_benchmark
BENCH_ARGS ?=

.PHONY: run test bench deps build-run build-test clean

deps:
	./scripts/install-deps

build-run: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLOMAR_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target vellomar

run: build-run
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RUN_DIR)/src/app/vellomar; \
	else \
	  echo "No display: starting under Xvfb"; \
	  xvfb-run -a $(RUN_DIR)/src/app/vellomar; \
	fi

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELLOMAR_SANITIZE=ON -DVELLOMAR_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

# Leak detection is on, so a new leak fails the run; the suppression file names the few
# allocations system libraries keep for the process's life, and why.
test: build-test
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

# Optimised, without sanitizers: the benches time the client next to curl.
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVELLOMAR_TESTS=OFF -DVELLOMAR_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target $(BENCHES)
	./scripts/run-benches $(BENCH_DIR) $(BENCH_ARGS)

clean:
	rm -rf build
