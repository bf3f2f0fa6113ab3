# KorVALEN: `make play` builds the release program and starts it; `make test` builds and runs
# every test, once in a release build and once under AddressSanitizer and UBSan, after installing
# the match runner's packages (chess.js, which the PGN test reads with) when they are missing or
# older than their lock file; `make test-tsan` runs the tests of several threads under
# ThreadSanitizer; `make test-tuning` builds the tuning build (the search's parameters as options,
# for tools/spsa) and runs its tests; `make test-python` runs the tests of the Python tools (the
# training data reader and the trainer), which need pytest, NumPy and PyTorch; `make fuzz` builds
# the libFuzzer harnesses with clang and runs each for FUZZ_SECONDS.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
FUZZ_SECONDS ?= 120
# Harnesses run at once by `make fuzz`.
FUZZ_PARALLEL ?= 2
# `make install PREFIX=DIR` puts the programs in DIR/bin, the book in DIR/share/korvalen and
# the manual pages in DIR/share/man/man6.
PREFIX ?= /usr/local
# `make EXE=PATH` builds only the release program and puts it at PATH, as the workers of
# distributed testing frameworks build the engines they test (`make -j EXE=DIR/NAME`).
EXE ?=

# The tests that run several threads (by name), under ThreadSanitizer: a data race fails them.
TSAN_TESTS ?= Thread|Cores
TSAN_TARGETS = engine_full_search_search_test engine_full_search_helper_threads_test \
	engine_full_search_transposition_table_test engine_full_search_search_tablebases_test \
	engine_full_tablebase_tablebases_test \
	app_protocol_uci_test app_protocol_xboard2_test
# The tuning build's tests (by name) and their programs: its options, and the bench signature,
# which the parameters' default values must give as the constants do.
TUNING_TESTS ?= SearchParameters|BenchSignature|TuningBuild
TUNING_TARGETS = korvalen engine_full_search_search_parameters_test play_bench_test \
	app_protocol_uci_test

# Some kernels map memory where ThreadSanitizer does not expect it; without address-space
# randomisation it runs everywhere.
TSAN_RUN = $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)

# npm writes this file when it installs the packages of the lock file.
MATCH_MODULES = tools/match/node_modules/.package-lock.json
# The Python with Debian's pytest, NumPy and PyTorch (tools/train/setup.sh installs the last two).
PYTHON ?= /usr/bin/python3

.PHONY: all exe build play install test test-deps test-release test-sanitize test-tsan \
	test-tuning test-python bench format clean

ifeq ($(EXE),)
all: build
else
all: exe
endif

exe:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS) --target korvalen
	mkdir -p "$(dir $(EXE))"
	cp build/korvalen "$(EXE)"

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

# Only the program: the tests are not needed to play.
play:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS) --target korvalen
	./build/korvalen

install:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX))
	$(CMAKE) --build build -j $(JOBS) --target korvalen korvalen-perft korvalen-book korvalen-bench \
		korvalen-datagen
	$(CMAKE) --install build --prefix $(abspath $(PREFIX))

test: test-release test-sanitize

test-deps: $(MATCH_MODULES)

$(MATCH_MODULES): tools/match/package-lock.json
	@command -v npm >/dev/null || { echo "make test needs Node.js and npm for the PGN test's" \
		"chess.js (Debian: apt-get install nodejs npm)" >&2; exit 1; }
	cd tools/match && npm ci --no-audit --no-fund
	touch $@

test-release: test-deps
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize: test-deps
	$(CMAKE) -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_SANITIZE=ON
	$(CMAKE) --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

test-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		$(TSAN_RUN) ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

test-tuning:
	$(CMAKE) -S . -B build-tuning -DCMAKE_BUILD_TYPE=Release -DKORVALEN_TUNING=ON
	$(CMAKE) --build build-tuning -j $(JOBS) --target $(TUNING_TARGETS)
	cd build-tuning && ctest --output-on-failure -j $(JOBS) -R '$(TUNING_TESTS)'

# The Python tests run the release build's programs.
test-python: build
	@$(PYTHON) -c 'import pytest, numpy, torch' 2>/dev/null || { echo "make test-python needs" \
		"pytest, NumPy and PyTorch (Debian: apt-get install python3-pytest python3-numpy" \
		"python3-torch)" >&2; exit 1; }
	KORVALEN_BUILD_DIR=$(abspath build) $(PYTHON) -m pytest -q -p no:cacheprovider tests/tools/python

fuzz-build:
	CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKORVALEN_FUZZ=ON -DKORVALEN_BUILD_TESTS=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

bench: build
	./build/korvalen-perft 6
	./build/korvalen-perft 5 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
	@if [ -x ./build/korvalen-bench ]; then ./build/korvalen-bench; fi

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-tsan build-tuning build-fuzz
