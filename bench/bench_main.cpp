// The one benchmark program: every bench/*_bench.cpp registers its cases here, and a run picks them by filter
// (the tests and `make bench` run each file's cases in a process of their own).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
