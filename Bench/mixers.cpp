// Value mixers against hand-written blends of the same children: an AnimationMixer<float> of 2 and 8
// playing contributions of one priority against a loop that evaluates the same child values and
// sums them by weight, and the transform mixer against the same loop with a sign-aligned rotation
// sum and a weighted translation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "animation/AnimationMixerInstantiations.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"

namespace
{
// A transform leaf: one transform at every time.
class BenchTransformValue final : public AnimationValueInterfaceBase
{
public:
    explicit BenchTransformValue(const Transform& value) : mValue(value) {}
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<Transform>(); }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        auto& out = *static_cast<ComputedValue<Transform>*>(pOutput);
        out.mValue = mValue;
        SetComputedContribution(out, *pContribution);
    }
    Transform mValue;
};

float EntryValue(int i)
{
    return static_cast<float>((i * 37) % 11);
}

Transform EntryTransform(int i)
{
    Quaternion rot(0.1f * static_cast<float>(i), 0.2f, -0.05f * static_cast<float>(i), 1.0f);
    rot.Normalize();
    return Transform(rot, Vector3(EntryValue(i), 1.0f, -EntryValue(i)));
}

// N playing controllers of one priority, each driving one child of the mixer with weight 1/N.
template <class T>
struct MixerFixture
{
    std::vector<Ptr<PlaybackController>> mControllers;
    AnimationMixer<T> mMixer;
    float mWeight;

    explicit MixerFixture(int count) : mWeight(1.0f / static_cast<float>(count))
    {
        StartUpToChore();
        for (int i = 0; i < count; ++i)
        {
            Ptr<PlaybackController> controller(PlaybackController::New());
            controller->Play();
            AnimationValueInterfaceBase* value = nullptr;
            if constexpr (std::is_same_v<T, Transform>)
                value = new BenchTransformValue(EntryTransform(i));
            else
                value = new SingleValue<float>(EntryValue(i));
            value->mFlags.Set(eAnimValue_OwnedByHolder);
            mMixer.AddValueInfo(controller.Get(), value, Handle<TransitionMap>(), &mWeight);
            mControllers.push_back(controller);
        }
    }
    // The child values, in the order they were added.
    std::vector<AnimationValueInterfaceBase*> Children() const
    {
        std::vector<AnimationValueInterfaceBase*> children;
        for (const MixerValueList* list : {&mMixer.mActiveValues, &mMixer.mInactiveValues})
            for (const AnimationMixerValueInfo* e = list->mpHead; e != nullptr; e = e->mpNextInMixer)
                children.push_back(e->mpValue);
        return children;
    }
    ~MixerFixture()
    {
        for (const Ptr<PlaybackController>& controller : mControllers)
            mMixer.RemoveValuesOfController(controller.Get());
        mControllers.clear();
        PlaybackController::FlushDeleted();
    }
};

// The mixer of T over `count` children, evaluated as a whole.
template <class T>
void RunMixer(benchmark::State& state)
{
    MixerFixture<T> fixture(static_cast<int>(state.range(0)));
    ComputedValue<T> out;
    for (auto _ : state)
    {
        fixture.mMixer.Compute(out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_MixFloat_Engine(benchmark::State& state)
{
    RunMixer<float>(state);
}

void BM_MixFloat_WeightedSum(benchmark::State& state)
{
    MixerFixture<float> fixture(static_cast<int>(state.range(0)));
    const std::vector<AnimationValueInterfaceBase*> children = fixture.Children();
    for (auto _ : state)
    {
        float total = 0.0f;
        float sum = 0.0f;
        for (AnimationValueInterfaceBase* child : children)
        {
            ComputedValue<float> result;
            child->ComputeValue(&result, nullptr, 0.0f, &fixture.mWeight);
            total += result.mContribution;
            sum += result.mContribution * result.mValue;
        }
        float value = sum / total;
        benchmark::DoNotOptimize(value);
    }
}

void BM_MixTransform_Engine(benchmark::State& state)
{
    RunMixer<Transform>(state);
}

void BM_MixTransform_WeightedSum(benchmark::State& state)
{
    MixerFixture<Transform> fixture(static_cast<int>(state.range(0)));
    const std::vector<AnimationValueInterfaceBase*> children = fixture.Children();
    std::vector<ComputedValue<Transform>> results(children.size());
    for (auto _ : state)
    {
        float transTotal = 0.0f;
        float rotTotal = 0.0f;
        for (size_t i = 0; i < children.size(); ++i)
        {
            children[i]->ComputeValue(&results[i], nullptr, 0.0f, &fixture.mWeight);
            transTotal += results[i].mTransContribution;
            rotTotal += results[i].mRotContribution;
        }
        Quaternion rot(0, 0, 0, 0);
        Vector3 trans;
        for (const ComputedValue<Transform>& r : results)
        {
            const float share = r.mRotContribution / rotTotal;
            const Quaternion& q = r.mValue.mRot;
            const float sign = rot.Dot(q) < 0.0f ? -share : share;
            rot = Quaternion(rot.x + sign * q.x, rot.y + sign * q.y, rot.z + sign * q.z, rot.w + sign * q.w);
            trans += r.mValue.mTrans * (r.mTransContribution / transTotal);
        }
        rot.Normalize();
        Transform result(rot, trans);
        benchmark::DoNotOptimize(result);
    }
}
} // namespace

BENCHMARK(BM_MixFloat_Engine)->Arg(2)->Arg(8);
BENCHMARK(BM_MixFloat_WeightedSum)->Arg(2)->Arg(8);
BENCHMARK(BM_MixTransform_Engine)->Arg(2)->Arg(8);
BENCHMARK(BM_MixTransform_WeightedSum)->Arg(2)->Arg(8);
