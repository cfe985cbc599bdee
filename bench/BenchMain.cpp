#include <benchmark/benchmark.h>

// One main for every benchmark in crust_bench.
BENCHMARK_MAIN();
