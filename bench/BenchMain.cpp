// The one main() of escape-bench: every bench/*.cpp registers its benchmarks and defines none.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
