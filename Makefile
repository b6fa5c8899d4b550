# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
RUN_DIR := build/run
TEST_DIR := build/test

.PHONY: run test deps build-run build-test clean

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

# Leak detection is off: system libraries (fontconfig, GLib) keep allocations for the process's life.
test: build-test
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

clean:
	rm -rf build
