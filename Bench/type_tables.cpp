// What the type tables give generic code, each beside the standard alternative on the same objects:
//   - an animated value held by its value interface: the interface's description and that
//     description's CastToConcreteObject (which asks the value's description accessor), against
//     typeid plus dynamic_cast<void*> (same answer: the whole object and its type);
//   - copying a 1,000-sample KeyframedValue<Transform> through its description's CopyConstruct,
//     against copying a std::vector of the same samples;
//   - cloning a KeyframedValue<Handle<Chore>> of 1,000 samples, against copying a std::vector of
//     counted pointers to the same records, and against the bare atomic counting it stands on.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>

#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"

namespace
{
constexpr int32_t kTableBenchSamples = 1000;

// Four value classes behind one interface, visited in turn so that neither side predicts one type.
struct InterfaceObjects
{
    KeyframedValue<Transform> mTransform;
    KeyframedValue<float> mFloat;
    SingleValue<Vector3> mVector;
    KeyframedValue<Handle<Chore>> mChore;
    AnimationValueInterfaceBase* mpViews[4];

    InterfaceObjects()
    {
        StartUpToChore();
        mpViews[0] = &mTransform;
        mpViews[1] = &mFloat;
        mpViews[2] = &mVector;
        mpViews[3] = &mChore;
    }
};

void BM_TableConcreteObject_Engine(benchmark::State& state)
{
    InterfaceObjects objects;
    MetaClassDescription* const interfaceDescription = GetMetaClassDescription<AnimationValueInterfaceBase>();
    size_t i = 0;
    for (auto _ : state)
    {
        AnimationValueInterfaceBase* view = objects.mpViews[i++ & 3];
        MetaClassDescription* description = interfaceDescription;
        void* object = view;
        interfaceDescription->CastToConcreteObject(&object, &description);
        benchmark::DoNotOptimize(object);
        benchmark::DoNotOptimize(description);
    }
}
BENCHMARK(BM_TableConcreteObject_Engine);

void BM_TableConcreteObject_TypeidDynamicCast(benchmark::State& state)
{
    InterfaceObjects objects;
    size_t i = 0;
    for (auto _ : state)
    {
        AnimationValueInterfaceBase* view = objects.mpViews[i++ & 3];
        const std::type_info* type = &typeid(*view);
        void* object = dynamic_cast<void*>(view);
        benchmark::DoNotOptimize(object);
        benchmark::DoNotOptimize(type);
    }
}
BENCHMARK(BM_TableConcreteObject_TypeidDynamicCast);

// The floor the cast stands on: the two virtual answers it must ask of the value (description,
// then whole object), called directly with no slot in between.
void BM_TableConcreteObject_VirtualPairFloor(benchmark::State& state)
{
    InterfaceObjects objects;
    size_t i = 0;
    for (auto _ : state)
    {
        AnimationValueInterfaceBase* view = objects.mpViews[i++ & 3];
        MetaClassDescription* description = view->GetMetaClassDescription();
        void* object = view->GetObjectPointer();
        benchmark::DoNotOptimize(object);
        benchmark::DoNotOptimize(description);
    }
}
BENCHMARK(BM_TableConcreteObject_VirtualPairFloor);

KeyframedValue<Transform> TransformTrack()
{
    StartUpToChore();
    KeyframedValue<Transform> track;
    for (int32_t i = 0; i < kTableBenchSamples; ++i)
    {
        KeyframedValue<Transform>::Sample sample;
        sample.mTime = static_cast<float>(i) * 0.1f;
        sample.mValue.mTrans = Vector3{static_cast<float>(i), 1.0f, 2.0f};
        track.mSamples.Push(sample);
    }
    return track;
}

void BM_TableTrackCopy_Engine(benchmark::State& state)
{
    const KeyframedValue<Transform> track = TransformTrack();
    MetaClassDescription* description = GetMetaClassDescription<KeyframedValue<Transform>>();
    alignas(KeyframedValue<Transform>) unsigned char storage[sizeof(KeyframedValue<Transform>)];
    int32_t copied = 0;
    for (auto _ : state)
    {
        description->CopyConstruct(storage, &track);
        copied = reinterpret_cast<KeyframedValue<Transform>*>(storage)->mSamples.GetSize();
        benchmark::DoNotOptimize(storage);
        description->Destroy(storage);
    }
    state.counters["samples"] = copied;
}
BENCHMARK(BM_TableTrackCopy_Engine);

void BM_TableTrackCopy_StdVector(benchmark::State& state)
{
    const KeyframedValue<Transform> track = TransformTrack();
    const std::vector<KeyframedValue<Transform>::Sample> samples(track.mSamples.mpStorage,
                                                                 track.mSamples.mpStorage + track.mSamples.GetSize());
    for (auto _ : state)
    {
        std::vector<KeyframedValue<Transform>::Sample> copy(samples);
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["samples"] = static_cast<double>(samples.size());
}
BENCHMARK(BM_TableTrackCopy_StdVector);

void BM_TableChoreTrackClone_Engine(benchmark::State& state)
{
    StartUpToChore();
    KeyframedValue<Handle<Chore>> track;
    for (int32_t i = 0; i < kTableBenchSamples; ++i)
    {
        KeyframedValue<Handle<Chore>>::Sample sample;
        sample.mTime = static_cast<float>(i);
        sample.mValue = Handle<Chore>::HandleFromName(Symbol(("bench_" + std::to_string(i % 16) + ".chore").c_str()));
        track.mSamples.Push(sample);
    }
    for (auto _ : state)
    {
        KeyframedValue<Handle<Chore>>* clone = track.Clone();
        benchmark::DoNotOptimize(clone);
        delete clone;
    }
}
BENCHMARK(BM_TableChoreTrackClone_Engine);

// The alternative: the same number of counted pointers to 16 shared records.
struct BenchChoreRecord
{
    int mValue = 0;
};

void BM_TableChoreTrackClone_StdVectorSharedPtr(benchmark::State& state)
{
    std::vector<std::shared_ptr<BenchChoreRecord>> records;
    for (int32_t i = 0; i < 16; ++i)
        records.push_back(std::make_shared<BenchChoreRecord>());
    std::vector<std::shared_ptr<BenchChoreRecord>> samples;
    for (int32_t i = 0; i < kTableBenchSamples; ++i)
        samples.push_back(records[static_cast<size_t>(i % 16)]);
    for (auto _ : state)
    {
        auto* clone = new std::vector<std::shared_ptr<BenchChoreRecord>>(samples);
        benchmark::DoNotOptimize(clone->data());
        delete clone;
    }
}
BENCHMARK(BM_TableChoreTrackClone_StdVectorSharedPtr);

// The floor of the clone: each sample's handle takes a reference and gives it back, an atomic add
// and an atomic subtract on one of the 16 records, since handles are shared between threads. The
// standard alternative above pays no atomics while the process has one thread (libstdc++ counts
// plainly then), so it is the floor of a single-threaded program, not of the engine's.
void BM_TableChoreTrackClone_AtomicCountFloor(benchmark::State& state)
{
    struct alignas(64) BenchCountedRecord
    {
        std::atomic<int32_t> mCount{1};
    };
    BenchCountedRecord records[16];
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kTableBenchSamples; ++i)
            records[i & 15].mCount.fetch_add(1, std::memory_order_relaxed);
        for (int32_t i = 0; i < kTableBenchSamples; ++i)
            records[i & 15].mCount.fetch_sub(1, std::memory_order_acq_rel);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TableChoreTrackClone_AtomicCountFloor);
} // namespace
