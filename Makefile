# Entry points: `make run` plays, `make test` checks everything, `make server` hosts.
.PHONY: all deps configure game build run server test test-dev test-asan fuzz bench format assets clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset dev >/dev/null

# The executable alone: playing and hosting need nothing else.
game: configure
	@cmake --build --preset dev --target quarnel

# Everything: the game, its test programs and the benchmarks.
build: configure
	@cmake --build --preset dev

run: game
	build/dev/quarnel

server: game
	build/dev/quarnel --server

# The test presets run a failing test once more; the last step names every test that passed only then.
test: test-dev test-asan fuzz
	@tools/list-reruns.sh build/dev build/asan

test-dev: build
	@ctest --preset dev

# The sanitizer build makes no tail calls, so a chain of awaits that each finish at once (a load on a test's
# injected clock never runs out of slice time) takes a stack frame per await; the other builds keep it flat.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ulimit -s 262144 && ctest --preset asan

# libFuzzer targets (clang, sanitizers), each run for FUZZ_SECONDS (30) seconds.
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@fuzz/run.sh

# Every bench file's cases, each file in a process of its own.
bench: build
	@while read -r name filter; do echo "== $$name"; build/dev/quarnel_bench --benchmark_filter="$$filter" || exit 1; \
	done < build/dev/bench_filters.txt

# Lays out every tracked C++ file as .clang-format says (what the check_format test asks for).
format: deps
	@git ls-files -z -- '*.h' '*.cpp' | xargs -0 -r clang-format-14 -i

assets:
	@tools/make-audio.sh

clean:
	rm -rf build
