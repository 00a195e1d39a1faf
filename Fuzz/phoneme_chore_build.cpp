// libFuzzer target of phoneme chores: the input is a program that makes a line animation's
// "Phoneme" track key by key, its times taken as raw float bits and stored in input order, so they
// come unsorted, equal, negative, infinite or not a number. The lip sync of a playing line builds
// the phoneme chore of the track with a phoneme table (line buffers on or off, a line length and an
// end buffer from the input); the chore must keep its pulses' contributions at or below 1 and its
// curves sorted, and building again must reuse the cached chore. With
// PHONEME_CHORE_FUZZ_SEEDS=<folder> set, programs of tracks made by the engine's key writer
// (sorted by time) go there first.
//
// Program: options byte (bit 0 line buffers, bits 1-3 the end buffer in eighths of a second), the
// line length in eighths, the key count (at most 64), then per key the time's 4 bytes, the phoneme
// (an index into the standard phonemes, or past them one the table does not list), the fade-in,
// hold and fade-out in sixteenths, and the target contribution in sixteenths.

#include "FuzzSupport.h"
#include "animation/Animation.h"
#include "animation/KeyframedValue.h"
#include "chore/Chore.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStartUp.h"
#include "language/LipSync2.h"
#include "language/PhonemeTable.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kChoreFuzzAnimation = "fuzz_phoneme_clip.anm";
constexpr const char* kChoreFuzzTable = "fuzz_phoneme_chore.ptable";
constexpr const char* kChoreFuzzLine = "fuzz_phoneme_line.anm";
constexpr int kChoreFuzzMaxKeys = 64;

void CachePhonemeChoreClips()
{
    auto* animation = new Animation();
    animation->mLength = 1.0f;
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(kChoreFuzzAnimation)), animation,
                                  GetMetaClassDescription<Animation>());
    auto* table = new PhonemeTable();
    table->mContributionScaler = 1.25f;
    for (int32_t i = 0; i < PhonemeTable::kStandardPhonemeCount; ++i)
        table->AddAnimation(PhonemeTable::StandardPhoneme(i),
                            Handle<Animation>::HandleFromName(Symbol(kChoreFuzzAnimation)));
    table->mAnimations[PhonemeTable::StandardPhoneme(0)].mTimeScalar = 2.0f;
    table->mAnimations[PhonemeTable::StandardPhoneme(1)].mContributionScalar = 1.5f;
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(kChoreFuzzTable)), table,
                                  GetMetaClassDescription<PhonemeTable>());
}

// The line buffers and end buffer through the preferences the lip sync follows.
void SetPhonemeChoreFuzzSettings(bool buffers, float endBuffer)
{
    static PropertySet* sPrefs = nullptr;
    if (sPrefs == nullptr)
    {
        sPrefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        HandleBase record = HandleObjectInfoTable::Get()->CreateRecord(Symbol("fuzz_phoneme_prefs.prop"), sPrefs,
                                                                       GetMetaClassDescription<PropertySet>(), true);
        static Handle<PropertySet> sHandle(record.GetHandleObjectInfo());
        SetGlobalPrefsGetter([]() { return sHandle; });
        LipSync2::InstallProjectCallbacks();
    }
    sPrefs->SetKeyValue(Symbol("Enable Lipsync Line Buffers"), buffers);
    sPrefs->SetKeyValue(Symbol("Lipsync Line End Buffer"), endBuffer);
    PropertySet::ProcessModifiedSets();
}

Symbol FuzzPhoneme(uint8_t index)
{
    return index < PhonemeTable::kStandardPhonemeCount ? PhonemeTable::StandardPhoneme(index) : Symbol("Unlisted");
}

void AppendKeyProgram(std::vector<uint8_t>& bytes, float time, uint8_t phoneme, uint8_t fadeIn, uint8_t hold,
                      uint8_t fadeOut, uint8_t target)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &time, sizeof(bits));
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
    bytes.insert(bytes.end(), {phoneme, fadeIn, hold, fadeOut, target});
}

void WritePhonemeChoreSeeds(const char* folder)
{
    // Tracks made by the engine's key writer, then written as programs in their sorted order.
    const float times[][4] = {{0.0f, 0.0f, 0.5f, 1.0f}, {-0.3f, 0.25f, 0.25f, 2.0f}, {0.5f, 1.5f, 2.5f, 3.5f}};
    int seed = 0;
    for (const auto& set : times)
    {
        KeyframedValue<PhonemeKey> track;
        for (int i = 0; i < 4; ++i)
        {
            PhonemeKey key;
            key.mPhoneme = PhonemeTable::StandardPhoneme(i);
            track.AddSample(set[3 - i], key, eTangentStepped);
        }
        for (uint8_t options : {uint8_t{0}, uint8_t{3}})
        {
            std::vector<uint8_t> bytes = {options, 24, 4};
            for (int32_t i = 0; i < track.mSamples.GetSize(); ++i)
                AppendKeyProgram(bytes, track.mSamples[i].mTime, static_cast<uint8_t>(i), 2, 4, 2, 16);
            WriteSeedBytes(folder, seed++, ".bin", bytes);
        }
    }
}

// Every pulse peaks at 1 or below, and every curve the build made is in time order.
void CheckPhonemeChore(const Chore& chore)
{
    for (int32_t r = 0; r < chore.GetNumResources(); ++r)
    {
        const ChoreResource* resource = chore.GetResource(r);
        const auto* curve =
            dynamic_cast<const KeyframedValue<float>*>(resource->GetControlValue(Symbol("contribution"), 0));
        if (curve == nullptr)
            continue;
        for (int32_t k = 0; k < curve->mSamples.GetSize(); ++k)
        {
            if (curve->mSamples[k].mValue > 1.0f)
                std::abort();
            if (k > 0 && curve->mSamples[k].mTime < curve->mSamples[k - 1].mTime)
                std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    CachePhonemeChoreClips();
    if (const char* folder = std::getenv("PHONEME_CHORE_FUZZ_SEEDS"))
        WritePhonemeChoreSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    const uint8_t options = program.Byte();
    SetPhonemeChoreFuzzSettings((options & 1) != 0, static_cast<float>((options >> 1) & 7) / 8.0f);
    const float lineLength = static_cast<float>(program.Byte()) / 8.0f;
    const int keyCount = program.Byte() % (kChoreFuzzMaxKeys + 1);

    auto* animation = new Animation();
    animation->mName = Symbol(kChoreFuzzLine);
    auto* track = new KeyframedValue<PhonemeKey>();
    track->mName = Symbol("Phoneme");
    for (int i = 0; i < keyCount; ++i)
    {
        const uint32_t bits = program.Word();
        float time = 0.0f;
        std::memcpy(&time, &bits, sizeof(time));
        KeyframedValue<PhonemeKey>::Sample sample;
        sample.mTime = time;
        sample.mValue.mPhoneme = FuzzPhoneme(program.Byte());
        sample.mValue.mFadeInTime = static_cast<float>(program.Byte()) / 16.0f;
        sample.mValue.mHoldTime = static_cast<float>(program.Byte()) / 16.0f;
        sample.mValue.mFadeOutTime = static_cast<float>(program.Byte()) / 16.0f;
        sample.mValue.mTargetContribution = static_cast<float>(program.Byte()) / 16.0f;
        track->mSamples.Push(sample);
    }
    animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    const HandleBase line = HandleObjectInfoTable::Get()->CreateRecord(Symbol(kChoreFuzzLine), animation,
                                                                       GetMetaClassDescription<Animation>(), true);
    {
        LipSync2::PhonemeAnimationData record;
        Ptr<PlaybackController> lineController(PlaybackController::New());
        Ptr<PlaybackController> lipController(PlaybackController::New());
        RequireFuzzSetUp(lineController && lipController, "two controllers");
        lineController->SetLength(lineLength);
        record.mpLineController = lineController;
        record.mpLipController = lipController;
        record.mhLineAnimation = Handle<Animation>(line.GetHandleObjectInfo());
        const Handle<PhonemeTable> table = Handle<PhonemeTable>::HandleFromName(Symbol(kChoreFuzzTable));
        Map<String, String> agentNames;
        const Handle<Chore> built = record.BuildPhonemeChore(table, agentNames);
        if (Chore* chore = built.IsEmpty() ? nullptr : built.GetObject())
        {
            CheckPhonemeChore(*chore);
            if (record.BuildPhonemeChore(table, agentNames).GetObject() != chore)
                std::abort();
            ObjCacheMgr::Get()->DropObjectByAddress(built.GetResourceAddress());
        }
        else if (keyCount > 0)
            std::abort();
        record.Reset(lipController.Get());
    }
    PlaybackController::FlushDeleted();
    return 0;
}
