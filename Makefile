# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DQM_WERROR=ON
endif

.PHONY: all deps configure build test bench run clean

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

run: build
	@bash scripts/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-arm64
