// The controller frame update over 1,000 parents with 10 children each, advancing (every
// controller playing a looping timeline) or idle (nothing playing), against a hand-written loop
// that advances the same controller records with the same loop wrap. Each frame is one call kept
// out of line, so an instruction count (callgrind --toggle-collect='*ControllerFrame*') sees one
// frame of either side and nothing of the setup.

#include "playback/PlaybackController.h"
#include "script/ScriptStartUp.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr size_t kControllerChildren = 10;
constexpr float kControllerFrame = 1.0f / 60.0f;

bool StartControllerBench()
{
    static const bool started = StartUpToScript();
    return started;
}

// Builds the trees; with `playing` every controller plays a looping 2-second timeline.
std::vector<Ptr<PlaybackController>> MakeControllerTrees(bool playing)
{
    std::vector<Ptr<PlaybackController>> held;
    const size_t parents = BenchSize(1000);
    held.reserve(parents * (kControllerChildren + 1));
    for (size_t p = 0; p < parents; ++p)
    {
        Ptr<PlaybackController> parent(PlaybackController::New());
        held.push_back(parent);
        for (size_t c = 0; c < kControllerChildren; ++c)
        {
            Ptr<PlaybackController> child(PlaybackController::New());
            child->SetParent(parent);
            held.push_back(child);
        }
    }
    // Children first: a child that already plays through its parent would not take its own
    // Active bit, and only an active controller runs its own clock.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
    {
        (*it)->mLength = 2.0f;
        (*it)->mFlags.Set(PlaybackController::eController_Looping);
        if (playing)
            (*it)->Play();
    }
    return held;
}

__attribute__((noinline)) void EngineControllerFrame()
{
    PlaybackController::UpdateAll(kControllerFrame, kControllerFrame);
}

// What the frame update does for one advancing controller, written out by hand over the same
// records in the same list: step the clock, wrap by whole lengths, store the time.
__attribute__((noinline)) void HandWrittenControllerFrame()
{
    constexpr uint32_t kRuns = PlaybackController::eController_Active;
    constexpr uint32_t kHeld =
        PlaybackController::eController_Paused | PlaybackController::eController_ExternallyDriven;
    for (PlaybackController* c = PlaybackController::GetFirstController(); c != nullptr;
         c = PlaybackController::NextController(c))
    {
        if (!c->mFlags.Test(kRuns) || c->mFlags.Test(kHeld))
            continue;
        float time = kControllerFrame * c->mTimeScale + c->mEffectiveTime;
        if (time > c->mLength && std::isfinite(time))
        {
            const double wraps = std::trunc(static_cast<double>(time) / c->mLength);
            time = static_cast<float>(time - wraps * c->mLength);
            c->mFadeStartTime = static_cast<float>(c->mFadeStartTime - wraps * c->mLength);
            c->mLoops += static_cast<int32_t>(wraps);
        }
        c->mTime = time;
        c->mEffectiveTime = time;
    }
}

void BM_ControllerUpdate_Engine(benchmark::State& state)
{
    StartControllerBench();
    const bool playing = state.range(0) != 0;
    std::vector<Ptr<PlaybackController>> held = MakeControllerTrees(playing);
    PlaybackController::UpdateAll(kControllerFrame, kControllerFrame); // past the pending frame
    for (auto _ : state)
        EngineControllerFrame();
    benchmark::DoNotOptimize(held.front()->mTime);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(held.size()));
    held.clear();
    PlaybackController::KillAll();
}
BENCHMARK(BM_ControllerUpdate_Engine)->ArgName("advancing")->Arg(0)->Arg(1);

void BM_ControllerUpdate_HandLoop(benchmark::State& state)
{
    StartControllerBench();
    const bool playing = state.range(0) != 0;
    std::vector<Ptr<PlaybackController>> held = MakeControllerTrees(playing);
    for (auto _ : state)
    {
        HandWrittenControllerFrame();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(held.front()->mTime);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(held.size()));
    held.clear();
    PlaybackController::KillAll();
}
BENCHMARK(BM_ControllerUpdate_HandLoop)->ArgName("advancing")->Arg(0)->Arg(1);

} // namespace
