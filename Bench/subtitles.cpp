// Subtitles: one frame's update of 200 playing subtitles (each compares its controller's
// contribution with the last frame's; nothing changes, so no script is told), beside a plain loop
// over the same controllers comparing their contributions with a copy of last frame's.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chore/ChoreStartUp.h"
#include "language/Subtitle.h"

namespace
{
constexpr int kBenchSubtitles = 200;

struct SubtitleBenchSet
{
    SubtitleBenchSet()
    {
        static const bool sStarted = StartUpToChore();
        (void)sStarted;
        for (int i = 0; i < kBenchSubtitles; ++i)
        {
            controllers.emplace_back(PlaybackController::New());
            controllers.back()->mEffectiveContribution = 1.0f;
            subtitles.push_back(std::make_unique<Subtitle>());
            subtitles.back()->Setup(controllers.back(), Handle<LanguageRes>(), nullptr);
            subtitles.back()->Update();
        }
    }
    ~SubtitleBenchSet()
    {
        subtitles.clear();
        controllers.clear();
        PlaybackController::FlushDeleted();
    }

    std::vector<Ptr<PlaybackController>> controllers;
    std::vector<std::unique_ptr<Subtitle>> subtitles;
};

void BM_SubtitleFrame_Engine(benchmark::State& state)
{
    SubtitleBenchSet set;
    for (auto _ : state)
    {
        for (const std::unique_ptr<Subtitle>& subtitle : set.subtitles)
            subtitle->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SubtitleFrame_Engine);

void BM_SubtitleFrame_ContributionLoop(benchmark::State& state)
{
    SubtitleBenchSet set;
    std::vector<float> last(kBenchSubtitles, 1.0f);
    for (auto _ : state)
    {
        int changes = 0;
        for (int i = 0; i < kBenchSubtitles; ++i)
        {
            const float now = set.controllers[i]->mEffectiveContribution;
            changes += (last[i] <= 0.0f) != (now <= 0.0f) ? 1 : 0;
            last[i] = now;
        }
        benchmark::DoNotOptimize(changes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SubtitleFrame_ContributionLoop);
} // namespace
