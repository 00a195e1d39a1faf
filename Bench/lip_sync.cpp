// First-generation lip sync beside a hand loop.
//
// LipSyncStep: 50 table entries (one per agent) of 8 phonemes, each phoneme's animation one float
// curve, with all 8 keys running (fade-in, hold and fade-out of 0.2 s each); a frame steps every
// entry and starts again, from the idle pool, each key that retired. The alternative walks the same
// 400 controllers in a flat array, evaluates the same fade curves into the same contribution
// setters and, at a key's end, does to its controller what retiring and starting it again does
// (stop, contribution 0, idle priority, play) and rewinds it. Both report time per key and frame.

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

struct HandKey
{
    PlaybackController* mpController;
    float mElapsed;
};

// The fade curve of one key, as the entries evaluate it.
float HandKeyContribution(float elapsed)
{
    const float m = 1.0f;
    if (elapsed < kLipSyncBenchPhase)
    {
        const float t = elapsed / kLipSyncBenchPhase;
        return ((-m * t + 1.5f * m) * t + 0.5f * m) * t;
    }
    if (elapsed < 2.0f * kLipSyncBenchPhase)
    {
        const float t = (elapsed - kLipSyncBenchPhase) / kLipSyncBenchPhase;
        return ((-0.5f * m) * t + 0.5f * m) * t + m;
    }
    const float t = std::min((elapsed - 2.0f * kLipSyncBenchPhase) / kLipSyncBenchPhase, 1.0f);
    return ((m * t - 1.5f * m) * t - 0.5f * m) * t + m;
}

[[gnu::noinline]] void HandLipSyncFrame(std::vector<HandKey>& keys)
{
    const float total = 3.0f * kLipSyncBenchPhase;
    for (HandKey& key : keys)
    {
        key.mpController->SetContribution(HandKeyContribution(key.mElapsed));
        key.mElapsed += kLipSyncBenchFrame;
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
            keys.push_back({record->mpController.Get(), 0.0f});
    if (keys.size() != static_cast<size_t>(kLipSyncBenchAgents * kLipSyncBenchKeys))
        state.SkipWithError("not every key runs");
    for (auto _ : state)
        HandLipSyncFrame(keys);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
} // namespace

BENCHMARK(BM_LipSyncStep_Engine);
BENCHMARK(BM_LipSyncStep_HandLoop);
