# KorVALEN: `make play` builds the release program and starts it; `make test` builds and runs
# every test, once in a release build and once under AddressSanitizer and UBSan; `make test-tsan`
# runs the tests of several threads under ThreadSanitizer; `make fuzz`
# builds the libFuzzer harnesses with clang and runs each for FUZZ_SECONDS.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
FUZZ_SECONDS ?= 120
# Harnesses run at once by `make fuzz`.
FUZZ_PARALLEL ?= 2
# `make install PREFIX=DIR` puts the programs in DIR/bin, the book in DIR/share/korvalen and
# the manual page in DIR/share/man/man6.
PREFIX ?= /usr/local
# `make EXE=PATH` builds only the release program and puts it at PATH, as the workers of
# distributed testing frameworks build the engines they test (`make -j EXE=DIR/NAME`).
EXE ?=

# The tests that run several threads (by name), under ThreadSanitizer: a data race fails them.
TSAN_TESTS ?= Thread|Cores
TSAN_TARGETS = engine_full_search_search_test engine_full_search_helper_threads_test \
	engine_full_search_hash_table_test engine_full_search_search_tablebases_test \
	engine_full_tablebase_tablebases_test \
	app_protocol_uci_test app_protocol_xboard2_test
# Some kernels map memory where ThreadSanitizer does not expect it; without address-space
# randomisation it runs everywhere.
TSAN_RUN = $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)

.PHONY: all exe build play install test test-release test-sanitize test-tsan bench format clean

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
	$(CMAKE) --build build -j $(JOBS) --target korvalen korvalen-perft korvalen-book korvalen-bench
	$(CMAKE) --install build --prefix $(abspath $(PREFIX))

test: test-release test-sanitize

test-release:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(CMAKE) -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_SANITIZE=ON
	$(CMAKE) --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

test-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		$(TSAN_RUN) ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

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
	rm -rf build build-sanitize build-tsan build-fuzz
