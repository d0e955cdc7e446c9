#include "explore/core/ExploreOperators.h"
#include "explore/core/XEditBufferMirror.h"
#include "explore/core/XHillClimber.h"

#include <benchmark/benchmark.h>

namespace {

XPatch StartPatch() {
    XPatch patch;
    ResetPatch(patch, 0);
    return patch;
}

// One generation of sixteen candidates bred from three picks: the figure to keep under 1 ms.
void BreedGeneration(benchmark::State& state) {
    XHillClimber climber(1);
    climber.Start(StartPatch(), {});
    for (auto _ : state) {
        climber.Pick(0, 3);
        climber.Pick(1, 7);
        climber.Pick(2, 11);
        climber.Climb();
        benchmark::DoNotOptimize(climber.Candidates());
        if (climber.Depth() > 1000)
            climber.Start(StartPatch(), {});
    }
}
BENCHMARK(BreedGeneration)->Unit(benchmark::kMicrosecond);

void MutateOnce(benchmark::State& state) {
    XExploreRandom random(2);
    const XPatch start = StartPatch();
    for (auto _ : state)
        benchmark::DoNotOptimize(Mutate(start, {}, 50, random));
}
BENCHMARK(MutateOnce)->Unit(benchmark::kMicrosecond);

// A controller sweep of 128 steps across one morph axis, each step mixed and planned for the
// edit buffer as the window does.
void MorphSweep128(benchmark::State& state) {
    XExploreRandom random(3);
    std::array<XPatch, 4> corners{StartPatch(), Randomize(StartPatch(), {}, random),
                                  Randomize(StartPatch(), {}, random),
                                  Randomize(StartPatch(), {}, random)};
    for (auto _ : state) {
        XEditBufferMirror mirror;
        mirror.Know(corners[0]);
        std::size_t sent = 0;
        for (int step = 0; step < 128; ++step) {
            mirror.Want(Morph(corners, PadWeights(step, 64, 127), {}));
            sent += mirror.TakePlan().ControlChanges.size();
        }
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(MorphSweep128)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
