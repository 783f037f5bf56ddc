# Entry points: `make run` plays, `make test` checks everything, `make server` hosts.
.PHONY: all deps build run server test test-dev test-asan fuzz bench format assets clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

run: build
	build/dev/quarnel

server: build
	build/dev/quarnel --server

test: test-dev test-asan fuzz

test-dev: build
	@ctest --preset dev

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

# libFuzzer targets (clang, sanitizers), each run for FUZZ_SECONDS (30) seconds.
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@fuzz/run.sh

bench: build
	@for b in build/dev/*_bench; do $$b; done

# Lays out every tracked C++ file as .clang-format says (what the check_format test asks for).
format: deps
	@git ls-files -z -- '*.h' '*.cpp' | xargs -0 -r clang-format-14 -i

assets:
	@tools/make-audio.sh

clean:
	rm -rf build
