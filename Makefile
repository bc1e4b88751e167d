# The two entry points: `make run` plays, `make test` checks. Both install what is missing first.
JOBS      ?= $(shell nproc)
TEST_DIR  := build/test
REL_DIR   := build/release
FUZZ_DIR  := build/fuzz
# `make fuzz` runs each fuzz target this long; `make test` runs each for the smoke time.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 4
GAME      := $(REL_DIR)/apps/ruckmoor/ruckmoor
# A display opens the main menu; without one a headless offline match is hosted.
RUN_MODE  := $(if $(DISPLAY)$(WAYLAND_DISPLAY),,--headless --play offline)
ARGS      ?=

.PHONY: run test deps build release bench clean fuzz fuzz-build fuzz-seeds relay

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
	@$(MAKE) --no-print-directory fuzz-build
	scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS)

# libFuzzer targets (fuzz/): clang, AddressSanitizer and UndefinedBehaviorSanitizer, a build of their own.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUCKMOOR_FUZZ=ON -DRUCKMOOR_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Rewrites the seed corpus in fuzz/corpus from our own encoders.
fuzz-seeds: fuzz-build
	@cmake --build $(FUZZ_DIR) --target fuzz_seed_writer -j $(JOBS)
	$(FUZZ_DIR)/fuzz/fuzz_seed_writer fuzz/corpus

# A TURN relay for players behind NAT, in the foreground: RELAY_USER and RELAY_PASSWORD give its
# credential, RELAY_ARGS any other option of scripts/relay-server.sh (--listen, --port, ...).
relay: deps
	scripts/relay-server.sh $(RELAY_ARGS)

bench: release
	@failed=""; for b in $$(find $(REL_DIR)/bench -type f -executable -name 'bench_*'); do \
	  echo "== $$b"; $$b || failed="$$failed $$b"; done; \
	  if [ -n "$$failed" ]; then echo "benchmarks that could not measure:$$failed"; exit 1; fi

clean:
	rm -rf build
