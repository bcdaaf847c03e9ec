# The two commands: `make run` and `make test`. Both install what is missing first.
# `make screenshots` draws every screen of the app into build/screenshots.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DQM_WERROR=ON
endif

.PHONY: all deps configure build test bench run screenshots clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Tests keep their device key in the build tree, never in the user's configuration.
test: build
	cd $(BUILD) && QUILLMERE_KEYSTORE_DIR=$(abspath $(BUILD))/test-keystore ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/quillmere_bench $(BENCH_ARGS)

# The app offscreen through each screen and state, as PNG files at 320x568 and 390x844 points.
screenshots: build
	$(BUILD)/QUILM/quilm_screenshots $(abspath $(BUILD))/screenshots

run: build
	@bash scripts/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-arm64
