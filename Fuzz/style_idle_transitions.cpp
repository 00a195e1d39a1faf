// libFuzzer target of style idle transitions: the first two bytes give the length of a "trans"
// resource read as a binary meta stream (one that reads must write and read back equal, keeping
// only its guide name); the rest is a byte program building an idle curve and a transition curve
// (keys in time order, times from -2 to 6 s in steps of 1/8, idle names and mark values from small
// lists), whose marks are then rewritten: the first key must end as a plain end mark at time 0 and a
// second rewrite must change nothing. With STYLE_IDLE_TRANSITIONS_FUZZ_SEEDS=<folder> set, seeds
// written by the engine's writer go there first.

#include "FuzzSupport.h"
#include "animation/KeyframedValue.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "chore/StyleIdleTransitionsRes.h"
#include "chore/StyleIdleTransitionsResInst.h"

#include <cstdlib>

namespace
{
const char* const kFuzzIdleNames[] = {"calm.anm", "happy.anm", "sad.chore", "", "Calm(Happy)"};
const char* const kFuzzTransitionValues[] = {":Start Transition", ":End Transition", "x:Start Transition",
                                             "y:End Transition",  "plain",           ""};

void BuildTrack(FuzzProgram& program, KeyframedValue<String>& track, const char* const* names, size_t nameCount)
{
    const int32_t count = program.Byte() % 12;
    float time = static_cast<float>(static_cast<int32_t>(program.Byte()) - 16) / 8.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* key = track.mSamples.AddDefault();
        if (key == nullptr)
            return;
        key->mTime = time;
        key->mValue = String(names[program.Byte() % nameCount]);
        key->mTangentMode = static_cast<TangentMode>(program.Byte() % 5);
        time += static_cast<float>(program.Byte() % 16) / 8.0f;
    }
    track.FixupSamples();
}

bool SameKeys(const KeyframedValue<String>& a, const KeyframedValue<String>& b)
{
    if (a.mSamples.GetSize() != b.mSamples.GetSize())
        return false;
    for (int32_t i = 0; i < a.mSamples.GetSize(); ++i)
        if (a.mSamples[i].mTime != b.mSamples[i].mTime || a.mSamples[i].mValue != b.mSamples[i].mValue)
            return false;
    return true;
}

void RewriteCurves(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    KeyframedValue<String> idle;
    KeyframedValue<String> transition;
    BuildTrack(program, idle, kFuzzIdleNames, sizeof(kFuzzIdleNames) / sizeof(kFuzzIdleNames[0]));
    BuildTrack(program, transition, kFuzzTransitionValues,
               sizeof(kFuzzTransitionValues) / sizeof(kFuzzTransitionValues[0]));
    RewriteTransitionMarks(idle, transition);
    if (idle.mSamples.GetSize() > 0 && transition.mSamples.GetSize() > 0)
    {
        if (transition.mSamples[0].mTime != 0.0f ||
            transition.mSamples[0].mValue != StyleIdleTransitionsResInst::kEndMark)
            std::abort();
    }
    const KeyframedValue<String> once = transition;
    RewriteTransitionMarks(idle, transition);
    if (!SameKeys(once, transition))
        std::abort();
}

void WriteStyleIdleTransitionsSeeds(const char* folder)
{
    StyleIdleTransitionsRes res;
    res.mGuideName = "Style Guide";
    res.mOwningAgent = "not stored";
    const std::vector<uint8_t> trans = StreamBytes(WriteFuzzObject(res));
    std::vector<uint8_t> bytes{static_cast<uint8_t>(trans.size() >> 8), static_cast<uint8_t>(trans.size())};
    bytes.insert(bytes.end(), trans.begin(), trans.end());
    const std::vector<uint8_t> curves = {3, 16, 0, 0, 8, 1, 0, 16, 2, 0, 0, 4, 20, 0, 0, 4, 1, 0, 8, 4, 0, 0};
    bytes.insert(bytes.end(), curves.begin(), curves.end());
    WriteSeedBytes(folder, 0, ".bin", bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("STYLE_IDLE_TRANSITIONS_FUZZ_SEEDS"))
        WriteStyleIdleTransitionsSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t length = std::min(size - 2, static_cast<size_t>(data[0]) << 8 | data[1]);
    ReadWriteAndCompareFuzzObject<StyleIdleTransitionsRes>(data + 2, length, [](StyleIdleTransitionsRes& res) {
        if (!res.mOwningAgent.empty())
            std::abort(); // never stored
    });
    RewriteCurves(data + 2 + length, size - 2 - length);
    return 0;
}
