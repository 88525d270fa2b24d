# Short names for the CMake build. `make demo` and `make test` install what
# they need first (Debian packages through apt-get).
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 4
# Where the shared fixtures are, when not at ../shared/fixtures.
FIXTURES   ?=
CMAKE_OPTIONS = $(if $(FIXTURES),-DTAVERO_FIXTURES=$(abspath $(FIXTURES)))

.PHONY: all build packages test fuzz-build fuzz-replay fuzz demo demo-gorax dosbox clean

all: build

packages:
	scripts/install-packages.sh

build:
	cmake -S . -B $(BUILD) $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

# Every test layer: host unit tests, the native tools on real archives, the
# DOS programs in headless DOSBox, and every fuzz input replayed under the
# sanitizers. The steps run one after another even under make -j: nothing
# is built before the packages are in place.
test:
	$(MAKE) packages
	$(MAKE) build
	$(MAKE) fuzz-replay
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DTAVERO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_OPTIONS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-replay: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) scripts/run-fuzz.sh replay

# Timed fuzzing, never part of the tests: make fuzz FUZZ_SECONDS=600 FUZZ_WORKERS=4
fuzz: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) scripts/run-fuzz.sh fuzz $(FUZZ_SECONDS) $(FUZZ_WORKERS)

# A whole installation in headless DOSBox, every screen printed as it goes.
# The demos run as modules from the tree's top, where the harness is (dosbox/).
demo:
	$(MAKE) packages
	$(MAKE) build
	python3 -m demo.install_demo $(BUILD)

# GORAX.EXE alone on sample archives.
demo-gorax:
	$(MAKE) packages
	$(MAKE) build
	python3 -m demo.gorax_demo $(BUILD)

# DOSBox in a window with the distribution disk mounted, for a person.
dosbox:
	$(MAKE) packages
	$(MAKE) build
	python3 -m demo.dosbox_desktop $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
