# Short names for the CMake build. `make demo` and `make test` install what
# they need first (Debian packages through apt-get) and build quietly: each
# step's whole output goes to a log in $(BUILD)/logs/ and is shown in full
# only when the step fails; a summary of a few lines follows the build.
# `make build` shows it all as it goes (`make build QUIET=1` as they do).
MAKEFLAGS  += --no-print-directory
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 4
# Where the shared fixtures are, when not at ../shared/fixtures.
FIXTURES   ?=
CMAKE_OPTIONS = $(if $(FIXTURES),-DTAVERO_FIXTURES=$(abspath $(FIXTURES)))
# The fuzz runs seed the archive target from the same fixtures.
FUZZ_FIXTURES = $(if $(FIXTURES),TAVERO_FIXTURES=$(abspath $(FIXTURES)))
QUIET      ?=
LOGS        = $(BUILD)/logs

# $(call step,NAME,TITLE,COMMAND): COMMAND as it stands; with QUIET=1 the
# TITLE line, then COMMAND with its output in $(LOGS)/NAME.log, of which only
# compiler warnings and the names of packages being installed are shown.
ifeq ($(QUIET),)
step = $3
else
step = @$(if $2,echo "$2" && )scripts/quietly --show '^Installing: |warning:' $(LOGS)/$1.log $3
endif

.PHONY: all build quiet-build packages test check-fresh fuzz-build fuzz-replay fuzz demo demo-gorax dosbox web web-serve disk clean

all: build

packages:
	$(call step,packages,,scripts/install-packages.sh)

build:
	$(call step,configure,Building in $(BUILD)/ ...,cmake -S . -B $(BUILD) $(CMAKE_OPTIONS))
	$(call step,build,,cmake --build $(BUILD) -j $(JOBS))
	$(if $(QUIET),@scripts/build-summary.sh $(BUILD))

# The build part of make demo, make test, make dosbox and make demo-gorax:
# the packages, then the build, quietly. The steps run one after another even
# under make -j: nothing is built before the packages are in place.
quiet-build:
	@$(MAKE) packages QUIET=1
	@$(MAKE) build QUIET=1

# Every test layer: host unit tests, the native tools on real archives, the
# DOS programs in headless DOSBox, and every fuzz input replayed under the
# sanitizers. The steps run one after another even under make -j. The build
# steps are quiet; the fuzz replay and ctest show everything.
test:
	@$(MAKE) quiet-build
	@$(MAKE) fuzz-replay QUIET=1
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The README's two commands in a fresh Debian 12 root, on a clone of the
# committed HEAD (scripts/check-fresh.sh): what CI runs.
check-fresh:
	@BUILD=$(BUILD) $(if $(FIXTURES),FIXTURES=$(abspath $(FIXTURES))) scripts/check-fresh.sh

fuzz-build:
	$(call step,fuzz-configure,Building the fuzz targets in $(FUZZ_BUILD)/ (clang++ and the sanitizers) ...,cmake -S . -B $(FUZZ_BUILD) -DTAVERO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_OPTIONS))
	$(call step,fuzz-build,,cmake --build $(FUZZ_BUILD) -j $(JOBS))

fuzz-replay: fuzz-build
	@FUZZ_BUILD=$(FUZZ_BUILD) $(FUZZ_FIXTURES) scripts/run-fuzz.sh replay

# Timed fuzzing, never part of the tests: make fuzz FUZZ_SECONDS=600 FUZZ_WORKERS=4
fuzz: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) $(FUZZ_FIXTURES) scripts/run-fuzz.sh fuzz $(FUZZ_SECONDS) $(FUZZ_WORKERS)

# A whole installation in headless DOSBox, every screen printed as it goes.
# The demos run as modules from the tree's top, where the harness is (dosbox/).
demo:
	@$(MAKE) quiet-build
	@python3 -m demo.install_demo $(BUILD)

# GORAX.EXE alone on sample archives.
demo-gorax:
	@$(MAKE) quiet-build
	@python3 -m demo.gorax_demo $(BUILD)

# DOSBox in a window with the floppy image in drive A, for a person.
dosbox:
	@$(MAKE) quiet-build
	@python3 -m demo.dosbox_desktop $(BUILD)

# The distribution disk (build/dist/ and build/TAVERO.IMG) from a package
# folder: make disk PACKAGE=DIR; without PACKAGE the build's stand-in package.
PACKAGE ?=
DISK_OPTIONS = --pakmake $(BUILD)/tools/pakmake --programs $(BUILD)/dos --out $(BUILD)/dist \
               --parts $(BUILD)/dist-parts --image $(BUILD)/TAVERO.IMG
disk:
	@$(MAKE) quiet-build
	@python3 -m $(if $(PACKAGE),tools.distribution.make_distribution --package $(PACKAGE),tools.distribution.standin_package --package $(BUILD)/package) $(DISK_OPTIONS)

# The installer in a web page: build/web/, a static site (npm ci fetches the
# pinned emulator the first time); web-serve serves it on 127.0.0.1.
WEB_PORT ?= 8024
web:
	@$(MAKE) quiet-build
	@echo "The web page in $(BUILD)/web/ ..."
	@scripts/quietly --show '^Installing: |warning:' $(LOGS)/web.log cmake --build $(BUILD) --target web
	@python3 -m web.make_site --describe $(BUILD)/web

web-serve: web
	@python3 -m web.serve $(BUILD)/web --port $(WEB_PORT)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
