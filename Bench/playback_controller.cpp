// The controller frame update over 1,000 parents with 10 children each, advancing (every
// controller playing a looping timeline) or idle (nothing playing), against a hand-written loop
// over the same controller records doing what the frame update must do for each of them (the
// pending, end and delta tests, the root's scene factor, the fade test, the loop wrap, the time
// passed to following children and the reference-count test), no more. Each frame is one call kept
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

// What the frame update must do for every controller, written out by hand over the same records in
// the same list: the frame's delta (real or game) taken only when above 0; the first frame after
// Play only clears its pending bit; a reached end completes; an active controller that is neither
// paused nor driven from outside steps its clock by the delta times its time scale times its root's
// scene factor, runs its fade when one is on, wraps by whole lengths when looping (or stops at an
// end), stores the time and passes it to children that follow it; and a controller nothing holds
// is deleted. The rare branches call the engine's own operations; the bench never takes them.
__attribute__((noinline)) void HandWrittenControllerFrame()
{
    constexpr uint32_t kRuns = PlaybackController::eController_Active;
    constexpr uint32_t kHeld =
        PlaybackController::eController_Paused | PlaybackController::eController_ExternallyDriven;
    bool unheld = false;
    for (PlaybackController* c = PlaybackController::GetFirstController(); c != nullptr;
         c = PlaybackController::NextController(c))
    {
        const bool realTime = c->mFlags.Test(PlaybackController::eController_TimeSyncDisabled);
        const float delta = kControllerFrame;
        if (delta > 0.0f)
        {
            if (c->mFlags.Test(PlaybackController::eController_PlayPending))
                c->mFlags.Clear(PlaybackController::eController_PlayPending);
            else if (c->mFlags.Test(PlaybackController::eController_EndReached))
            {
                c->FireEndCallbacks();
                c->mFlags.Clear(PlaybackController::eController_EndReached);
                if (c->IsPaused())
                    c->mFlags.Set(PlaybackController::eController_Completed);
                else
                    c->Complete();
            }
            else if (c->mFlags.Test(kRuns) && !c->mFlags.Test(kHeld))
            {
                if (!(c->mLength >= PlaybackController::kMinPlayableLength))
                    c->Kill();
                else
                {
                    float time = delta * c->mTimeScale * c->SceneFactor() + c->mEffectiveTime;
                    if (c->mFlags.Test(PlaybackController::eController_Fading))
                        c->UpdateFade(time, kControllerFrame);
                    if (realTime)
                        time = 0.0f;
                    if (time >= 0.0f && time <= c->mLength)
                    {
                        c->mTime = time;
                        if (!c->FollowsParentTime())
                            c->SetEffectiveTime(time);
                    }
                    else if (c->mFlags.Test(PlaybackController::eController_Looping) && std::isfinite(time) &&
                             c->mTimeScale > 0.0f)
                    {
                        const double wraps = std::trunc(static_cast<double>(time) / c->mLength);
                        time = static_cast<float>(time - wraps * c->mLength);
                        c->mFadeStartTime = static_cast<float>(c->mFadeStartTime - wraps * c->mLength);
                        c->mLoops += static_cast<int32_t>(wraps);
                        c->SetTime(time);
                    }
                    else
                    {
                        // Backward loops and ends: the engine's own step from here on.
                        c->SetTime(time > c->mLength ? c->mLength : 0.0f);
                        c->mFlags.Set(PlaybackController::eController_EndReached);
                        if (time > c->mLength && c->mFlags.Test(PlaybackController::eController_EndPause))
                            c->mFlags.Set(PlaybackController::eController_Paused);
                    }
                }
            }
        }
        unheld = unheld || c->GetRefCount() == 0;
    }
    if (unheld)
        PlaybackController::FlushDeleted();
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
