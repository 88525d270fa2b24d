# Short names for the CMake build. `make demo` and `make test` install what
# they need first (Debian packages through apt-get).
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all build packages test unit-test fuzz fuzz-smoke demo clean

all: build

packages:
	scripts/install-packages.sh

build:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

# Every test layer: host unit tests, the native tools on real archives, the
# DOS programs in headless DOSBox, and a short fuzz run under the sanitizers.
test: packages build fuzz-smoke
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/tests/fuzz/fuzz_archive: FORCE
	cmake -S . -B $(FUZZ_BUILD) -DTAVERO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_archive

fuzz-smoke: $(FUZZ_BUILD)/tests/fuzz/fuzz_archive
	scripts/run-fuzz.sh $(FUZZ_SECONDS)

# A long run: make fuzz FUZZ_SECONDS=600
fuzz: $(FUZZ_BUILD)/tests/fuzz/fuzz_archive
	scripts/run-fuzz.sh $(FUZZ_SECONDS) 4

demo: packages build
	python3 demo/gorax_demo.py $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)

FORCE:
