// Speed of the fast power function: the table branches the density tree
// hits for almost every box, the computed branch beyond them, and fast_pow
// against std::pow; and the loading of the engine's table in both forms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "segmentation/power/fast_power_function.h"
#include "tools/power_table/power_table.h"

namespace {

// Evaluation runs use a function built in memory from make_inverse_table, so they read no files.
// Their arguments are prepared before the timed loop, which sums the results over the whole list,
// and the three table benchmarks differ only in the range they hand to evaluate. fast_pow and
// std::pow get the same arguments and exponent, so their rates compare directly. The load runs
// first write the table to a temporary directory, then time reading one form of it.
common::FastPowerFunction inverse_function() {
  const power_table::PowerTable t = power_table::make_inverse_table();
  common::FastPowerFunction f;
  f.assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation, t.lastXInFirstArray,
           t.firstArray, t.secondArray);
  return f;
}

// 4096 arguments spread over [low, high).
std::vector<double> arguments(double low, double high) {
  std::vector<double> xs(4096);
  // The odd multiplier reaches each of the 4096 steps exactly once, in scattered order: i = 1
  // lands on step 2481, so over 0 to 4096 xs[1] is 2481.
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = low + (high - low) * static_cast<double>((i * 2654435761u) % 4096) / 4096;
  return xs;
}

void evaluate(benchmark::State& state, double low, double high) {
  const common::FastPowerFunction f = inverse_function();
  const std::vector<double> xs = arguments(low, high);
  for (auto _ : state) {
    double sum = 0;
    for (double x : xs) sum += f(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}

// The ranges here and below are literals: if the limits inside the table change, they must follow,
// or a run may time another branch than its name says.
void BM_FirstTable(benchmark::State& state) { evaluate(state, 0, 4096); }
void BM_SecondTable(benchmark::State& state) { evaluate(state, 4097, 262144); }
void BM_Computed(benchmark::State& state) { evaluate(state, 262145, 4e7); }

void BM_FastPow(benchmark::State& state) {
  const std::vector<double> xs = arguments(1, 1e6);
  for (auto _ : state) {
    double sum = 0;
    for (double x : xs) sum += common::fast_pow(x, 1.5);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}

void BM_StdPow(benchmark::State& state) {
  const std::vector<double> xs = arguments(1, 1e6);
  for (auto _ : state) {
    double sum = 0;
    for (double x : xs) sum += std::pow(x, 1.5);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}

void load(benchmark::State& state, const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / "bench_power_function";
  power_table::write_power_table_files(dir, power_table::make_inverse_table());
  for (auto _ : state) {
    // A new object per pass makes every load start from an empty function; its construction and
    // destruction are timed too.
    common::FastPowerFunction f;
    f.load(dir / name);
    benchmark::DoNotOptimize(f.get_second_array().data());
  }
}

void BM_LoadBinary(benchmark::State& state) { load(state, "fast_invert_x_power_y.bin"); }
void BM_LoadXml(benchmark::State& state) { load(state, "fast_invert_x_power_y.xml"); }

}  // namespace

BENCHMARK(BM_FirstTable);
BENCHMARK(BM_SecondTable);
BENCHMARK(BM_Computed);
BENCHMARK(BM_FastPow);
BENCHMARK(BM_StdPow);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXml)->Unit(benchmark::kMillisecond);
