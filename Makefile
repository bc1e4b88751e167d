# The two entry points: `make run` plays, `make test` checks. Both install what is missing first.
JOBS      ?= $(shell nproc)
TEST_DIR  := build/test
REL_DIR   := build/release
GAME      := $(REL_DIR)/apps/ruckmoor/ruckmoor
# A display opens the main menu; without one a headless offline match is hosted.
RUN_MODE  := $(if $(DISPLAY)$(WAYLAND_DISPLAY),,--headless --play offline)
ARGS      ?=

.PHONY: run test deps build release bench clean

deps:
	@bash scripts/install-deps.sh

release: deps
	@cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DRUCKMOOR_BENCH=ON >/dev/null
	@cmake --build $(REL_DIR) -j $(JOBS)

run: release
	$(GAME) $(RUN_MODE) $(ARGS)

test: deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DRUCKMOOR_SANITIZE=ON -DRUCKMOOR_BENCH=OFF >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: release
	@for b in $$(find $(REL_DIR)/bench -type f -executable -name 'bench_*'); do echo "== $$b"; $$b; done

clean:
	rm -rf build
