// The resource-handle mixer with 2 and 8 playing entries of one priority against a hand-written
// pick over the same children: evaluate each, keep the last counted handle, the largest
// contribution, and take one reference on the winner.

#include <benchmark/benchmark.h>

#include <vector>

#include "animation/HandleMixer.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "sound/SoundData.h"

namespace
{
using BenchSoundHandle = Handle<SoundData>;

struct HandleMixerBench
{
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<BenchSoundHandle> mHandles;
    std::vector<AnimationValueInterfaceBase*> mChildren;
    AnimationMixer<BenchSoundHandle> mMixer;
    float mWeight = 0.5f;

    explicit HandleMixerBench(int32_t count)
    {
        StartUpToChore();
        for (int32_t i = 0; i < count; ++i)
        {
            mHandles.push_back(
                BenchSoundHandle::HandleFromName(Symbol(("bench_" + std::to_string(i) + ".wav").c_str())));
            Ptr<PlaybackController> controller(PlaybackController::New());
            controller->Play();
            auto* value = new SingleValue<BenchSoundHandle>(mHandles.back());
            value->mFlags.Set(eAnimValue_OwnedByHolder);
            mChildren.push_back(value);
            AnimationValueInterfaceBase* holder = value;
            mMixer.AddValueInfo(controller.Get(), holder, Handle<TransitionMap>(), &mWeight);
            mControllers.push_back(controller);
        }
        mMixer.SortValues();
    }
    ~HandleMixerBench()
    {
        for (const Ptr<PlaybackController>& controller : mControllers)
            mMixer.RemoveValuesOfController(controller.Get());
        mControllers.clear();
        PlaybackController::FlushDeleted();
    }
};

void BM_HandleMixer_Engine(benchmark::State& state)
{
    HandleMixerBench bench(static_cast<int32_t>(state.range(0)));
    ComputedValue<BenchSoundHandle> out;
    for (auto _ : state)
    {
        bench.mMixer.Compute(out);
        benchmark::DoNotOptimize(out.mContribution);
    }
}

void BM_HandleMixer_HandPick(benchmark::State& state)
{
    HandleMixerBench bench(static_cast<int32_t>(state.range(0)));
    ComputedValue<BenchSoundHandle> out;
    std::vector<ComputedValue<BenchSoundHandle>> results(bench.mChildren.size());
    for (auto _ : state)
    {
        const BenchSoundHandle* winner = nullptr;
        float coverage = 0.0f;
        float total = 0.0f;
        for (size_t i = 0; i < bench.mChildren.size(); ++i)
        {
            const PlaybackController& c = *bench.mControllers[i];
            float w = (c.IsPlaying() ? c.mActiveContribution : 0.0f) * bench.mWeight;
            results[i].mValue = BenchSoundHandle();
            results[i].mContribution = 0.0f;
            bench.mChildren[i]->ComputeValue(&results[i], nullptr, c.mEffectiveTime, &w);
            if (results[i].mContribution > 1e-5f)
            {
                winner = &results[i].mValue;
                total += results[i].mContribution;
                coverage = results[i].mContribution > coverage ? results[i].mContribution : coverage;
            }
        }
        if (winner != nullptr)
            out.mValue = *winner;
        out.mContribution = total > 0.0f ? coverage : 0.0f;
        benchmark::DoNotOptimize(out.mContribution);
    }
}
} // namespace

BENCHMARK(BM_HandleMixer_Engine)->Arg(2)->Arg(8);
BENCHMARK(BM_HandleMixer_HandPick)->Arg(2)->Arg(8);
