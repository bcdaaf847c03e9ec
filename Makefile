# The two commands: `make run` and `make test`. Both install what is missing first.
# `make screenshots` draws every screen of the app into build/screenshots.
BUILD ?= build
JOBS ?= $(shell nproc)
# Ninja: Qt's code generators (moc's type lists, the QML type registration, the QML caches) know
# their inputs only under Ninja; under Unix Makefiles they, and every object and program after them,
# run again on every build.
GENERATOR ?= Ninja
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DQM_WERROR=ON
endif

.PHONY: all deps configure build test bench run screenshots clean

all: build

deps:
	@bash scripts/install-deps.sh

# Configures a new build tree, and an existing one again only when the generator or CMAKE_FLAGS
# change (a tree made with another generator starts afresh); the build itself re-runs cmake when a
# CMakeLists.txt or a folder of sources changes.
CONFIGURE_STAMP := $(BUILD)/configured-with
CONFIGURED := $(if $(wildcard $(BUILD)/CMakeCache.txt),$(shell cat $(CONFIGURE_STAMP) 2>/dev/null))
CACHED_GENERATOR := $(shell sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' $(BUILD)/CMakeCache.txt 2>/dev/null)
WANTED := $(GENERATOR) $(strip $(CMAKE_FLAGS))

configure: deps
ifneq ($(CONFIGURED),$(WANTED))
ifneq ($(CACHED_GENERATOR),$(GENERATOR))
ifneq ($(CACHED_GENERATOR),)
	@echo "$(BUILD) was made with $(CACHED_GENERATOR): configuring it afresh for $(GENERATOR)"
	rm -rf $(BUILD)/CMakeCache.txt $(BUILD)/CMakeFiles
endif
endif
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" $(CMAKE_FLAGS)
	@echo '$(WANTED)' > $(CONFIGURE_STAMP)
endif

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
	rm -rf $(BUILD) build-asan build-arm64 build-fuzz
