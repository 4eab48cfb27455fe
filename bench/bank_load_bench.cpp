// Time of one bank load: the fixture bank and each bank of the edition.

#include "banks/bank_registry.h"
#include "fixture_14.h"
#include "model/run_state.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadFixtureBank(benchmark::State& state)
{
    for (auto _ : state) {
        auto failed = fixture_14::load_test_bank();
        benchmark::DoNotOptimize(failed);
    }
}
BENCHMARK(BM_LoadFixtureBank)->Unit(benchmark::kMicrosecond);

void BM_LoadEditionBank(benchmark::State& state, const tamsel::banks::bank_module* bank)
{
    for (auto _ : state) {
        auto failed = bank->load_test_bank();
        benchmark::DoNotOptimize(failed);
    }
    state.counters["questions"] = tamsel::question_count;
}

const bool registered = [] {
    for (const auto& bank : tamsel::banks::compiled_banks())
        benchmark::RegisterBenchmark(("BM_LoadBank/" + bank.module.toString().toStdString()).c_str(),
                                     BM_LoadEditionBank, &bank)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
