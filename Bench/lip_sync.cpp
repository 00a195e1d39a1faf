// First-generation lip sync beside a hand loop.
//
// LipSyncStep: 50 table entries (one per agent) of 8 phonemes, each phoneme's animation one float
// curve, with all 8 keys running (fade-in, hold and fade-out of 0.2 s each); a frame steps every
// entry and starts again, from the idle pool, each key that retired. The alternative walks the same
// 400 controllers in a flat array with each key's own fade times and target, evaluates the same
// fade curves (phase, clamped time, segment) into the same contribution setters and, at a key's
// end, does to its controller what retiring and starting it again does (stop, contribution 0, idle
// priority, play) and rewinds it. Both report time per key and frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "language/LipSyncTableEntry.h"
#include "language/PhonemeTable.h"
#include "resources/ObjCacheMgr.h"

namespace
{
constexpr int kLipSyncBenchAgents = 50;
constexpr int kLipSyncBenchKeys = 8;
constexpr float kLipSyncBenchPhase = 0.2f;
constexpr float kLipSyncBenchFrame = 1.0f / 30.0f;

ResourceAddress LipSyncBenchAddress(const std::string& name)
{
    return ResourceAddress(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
}

PhonemeKey LipSyncBenchKey(int phoneme)
{
    PhonemeKey key;
    key.mPhoneme = PhonemeTable::StandardPhoneme(phoneme);
    key.mFadeInTime = kLipSyncBenchPhase;
    key.mHoldTime = kLipSyncBenchPhase;
    key.mFadeOutTime = kLipSyncBenchPhase;
    return key;
}

void SetLipSyncBenchTimes(LipSync::KeyPlayback& record, const PhonemeKey& key)
{
    record.mFadeInTime = key.mFadeInTime;
    record.mHoldTime = key.mHoldTime;
    record.mFadeOutTime = key.mFadeOutTime;
    record.mTargetContribution = key.mTargetContribution;
    record.mElapsed = 0.0f;
}

// One table of the 8 phonemes in the cache, and one entry of it per agent with every key running.
struct LipSyncBenchEntries
{
    std::vector<std::unique_ptr<LipSync::TableEntry>> mEntries;

    LipSyncBenchEntries()
    {
        StartUpToChore();
        auto* table = new PhonemeTable();
        for (int p = 0; p < kLipSyncBenchKeys; ++p)
        {
            const std::string name = "lipsync_bench_" + std::to_string(p) + ".anm";
            auto* animation = new Animation();
            animation->mLength = 1.0f;
            auto* curve = new KeyframedValue<float>();
            curve->mName = Symbol(("Mouth" + std::to_string(p)).c_str());
            curve->SetMixFlags(5);
            curve->AddSample(0.0f, 0.0f, eTangentKnot);
            curve->AddSample(1.0f, 1.0f, eTangentKnot);
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(curve));
            ObjCacheMgr::Get()->AddObject(LipSyncBenchAddress(name), animation, GetMetaClassDescription<Animation>());
            table->AddAnimation(PhonemeTable::StandardPhoneme(p), Handle<Animation>(LipSyncBenchAddress(name)));
        }
        ObjCacheMgr::Get()->AddObject(LipSyncBenchAddress("lipsync_bench.ptable"), table,
                                      GetMetaClassDescription<PhonemeTable>());
        const Handle<PhonemeTable> handle(LipSyncBenchAddress("lipsync_bench.ptable"));
        for (int a = 0; a < kLipSyncBenchAgents; ++a)
        {
            mEntries.push_back(LipSync::TableEntry::Create(Ptr<Agent>(), handle, true));
            for (int p = 0; p < kLipSyncBenchKeys; ++p)
                Start(*mEntries.back(), p);
        }
    }
    ~LipSyncBenchEntries()
    {
        mEntries.clear();
        PlaybackController::FlushDeleted();
        ObjCacheMgr::Get()->DropObjectByAddress(LipSyncBenchAddress("lipsync_bench.ptable"));
        for (int p = 0; p < kLipSyncBenchKeys; ++p)
            ObjCacheMgr::Get()->DropObjectByAddress(LipSyncBenchAddress("lipsync_bench_" + std::to_string(p) + ".anm"));
    }

    static void Start(LipSync::TableEntry& entry, int phoneme)
    {
        const PhonemeKey key = LipSyncBenchKey(phoneme);
        if (LipSync::KeyPlayback* record = entry.StartKey(key, Ptr<Agent>()))
            SetLipSyncBenchTimes(*record, key);
    }
};

// One frame of every entry, kept out of line so that an instruction count sees one frame alone.
[[gnu::noinline]] void EngineLipSyncFrame(LipSyncBenchEntries& bench)
{
    for (std::unique_ptr<LipSync::TableEntry>& entry : bench.mEntries)
    {
        entry->StepKeys(kLipSyncBenchFrame);
        // Every retired key starts again from its idle record.
        while (entry->GetActiveKeyCount() < kLipSyncBenchKeys && !entry->mIdleKeys.empty())
        {
            PhonemeKey key = LipSyncBenchKey(0);
            key.mPhoneme = entry->mIdleKeys.begin()->first;
            if (LipSync::KeyPlayback* started = entry->StartKey(key, Ptr<Agent>()))
                SetLipSyncBenchTimes(*started, key);
        }
    }
}

void BM_LipSyncStep_Engine(benchmark::State& state)
{
    LipSyncBenchEntries bench;
    for (auto _ : state)
        EngineLipSyncFrame(bench);
    state.SetItemsProcessed(state.iterations() * kLipSyncBenchAgents * kLipSyncBenchKeys);
}

// A key as the hand loop keeps it: its controller, its clock and its own fade times and target.
struct HandKey
{
    PlaybackController* mpController;
    float mElapsed;
    float mFadeIn;
    float mHold;
    float mFadeOut;
    float mTarget;
};

float HandClampUnit(float t)
{
    if (!(t > 0.0f))
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

// The fade curve of one key at its clock: the phase's Catmull-Rom segment, its coefficients written
// out as multiples of the target.
float HandKeyContribution(const HandKey& key)
{
    const float m = key.mTarget;
    const float elapsed = key.mElapsed;
    if (elapsed < key.mFadeIn)
    {
        const float t = HandClampUnit(elapsed / key.mFadeIn);
        return ((-m * t + 1.5f * m) * t + 0.5f * m) * t;
    }
    if (elapsed < key.mFadeIn + key.mHold)
    {
        const float t = HandClampUnit((elapsed - key.mFadeIn) / key.mHold);
        return ((-0.5f * m) * t + 0.5f * m) * t + m;
    }
    const float t = HandClampUnit((elapsed - key.mFadeIn - key.mHold) / key.mFadeOut);
    return ((m * t - 1.5f * m) * t - 0.5f * m) * t + m;
}

[[gnu::noinline]] void HandLipSyncFrame(std::vector<HandKey>& keys)
{
    for (HandKey& key : keys)
    {
        const float total = key.mFadeIn + key.mFadeOut + key.mHold;
        if (key.mElapsed < total)
        {
            key.mpController->SetContribution(HandKeyContribution(key));
            key.mElapsed += kLipSyncBenchFrame;
        }
        if (!(total > key.mElapsed))
        {
            // What retiring the key and starting it again does to its controller.
            key.mpController->Stop();
            key.mpController->SetContribution(0.0f);
            key.mpController->SetPriority(LipSync::TableEntry::kIdlePriority);
            key.mpController->Play();
            key.mElapsed = 0.0f;
        }
    }
}

void BM_LipSyncStep_HandLoop(benchmark::State& state)
{
    LipSyncBenchEntries bench;
    std::vector<HandKey> keys;
    for (std::unique_ptr<LipSync::TableEntry>& entry : bench.mEntries)
        for (LipSync::KeyPlayback* record = entry->mActiveKeys.GetHead(); record != nullptr;
             record = LinkedList<LipSync::KeyPlayback>::Next(record))
            keys.push_back({record->mpController.Get(), 0.0f, record->mFadeInTime, record->mHoldTime,
                            record->mFadeOutTime, record->mTargetContribution});
    if (keys.size() != static_cast<size_t>(kLipSyncBenchAgents * kLipSyncBenchKeys))
        state.SkipWithError("not every key runs");
    for (auto _ : state)
        HandLipSyncFrame(keys);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
} // namespace

BENCHMARK(BM_LipSyncStep_Engine);
BENCHMARK(BM_LipSyncStep_HandLoop);
