// The phoneme chore of a playing line: one resource per phoneme pulse of the line animation's
// "Phoneme" track, each the table's clip for the phoneme with a contribution curve that rises,
// holds and falls as its key says, and a "Default" resource under them up to the last pulse's hold
// end. The chore is cached under the animation's and the table's names, so the next line with the
// same pair reuses it; with line buffers on, the lip controller follows the chore playing the line.

#include <algorithm>

#include "animation/AnimOrChore.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "core/diag/ConsoleBase.h"
#include "language/LipSync2.h"
#include "language/PhonemeTable.h"
#include "meta/MetaOperations.h"
#include "resources/ObjCacheMgr.h"

namespace
{
// The contribution ramps of the "Default" resource.
constexpr float kDefaultRampTime = 0.25f;
// The contribution sync steps just inside its range.
constexpr float kSyncStepInset = 1e-6f;

const Symbol kPhonemeTrackName("Phoneme");
const Symbol kDefaultPhoneme("Default");
const Symbol kContributionValue("contribution");

// "<animation name><table name>.chore", both names as decimal 64-bit values.
String PhonemeChoreName(const HandleBase& animation, const HandleBase& table)
{
    String animationText;
    String tableText;
    String::FromUInt64Radix(animationText, animation.GetObjectName().GetCRC(), 10);
    String::FromUInt64Radix(tableText, table.GetObjectName().GetCRC(), 10);
    return animationText + tableText + ".chore";
}

KeyframedValue<float>* ContributionCurveOf(ChoreResource& resource)
{
    return dynamic_cast<KeyframedValue<float>*>(resource.GetControlValue(kContributionValue, 0));
}

void LoadTableDependants(PhonemeTable& table)
{
    MetaClassDescription* type = GetMetaClassDescription<PhonemeTable>();
    if (PerformMetaOperation(&table, type, nullptr, eMetaOpId_Load, nullptr, nullptr) != eMetaOp_Fail)
        return;
    String name;
    PerformMetaOperation(&table, type, nullptr, eMetaOpId_GetName, &MetaOperation_GetName_Default, &name);
    if (ConsoleBase* console = GetEngineConsole())
        console->Printf("\"%s\": Failed to load all dependant resources.\n", name.c_str());
}

// The chore agent of that name, recorded under `key` in the agents gathered so far.
ChoreAgent* GatheredAgent(Chore& chore, Map<String, ChoreAgent*>& agentsByName, const String& key,
                          const String& choreAgentName)
{
    auto found = agentsByName.find(key);
    if (found != agentsByName.end())
        return found->second;
    ChoreAgent* agent = chore.GetAgent(chore.AddAgent(choreAgentName));
    if (agent != nullptr)
        agentsByName[key] = agent;
    return agent;
}
} // namespace

bool LipSync2::PhonemeAnimationData::ReadPhonemeKeys(std::vector<float>& times, std::vector<PhonemeKey>& keys) const
{
    const Animation* animation = mhLineAnimation.IsEmpty() ? nullptr : mhLineAnimation.GetObject();
    AnimationValueInterfaceBase* track =
        animation != nullptr ? animation->FindValue(kPhonemeTrackName, GetMetaClassDescription<PhonemeKey>(), 0, 0)
                             : nullptr;
    if (track == nullptr || track->GetValueClassDescription() != GetMetaClassDescription<PhonemeKey>())
        return false;
    const int32_t count = track->GetSampleValues(nullptr, nullptr, nullptr);
    if (count < 1)
        return false;
    times.assign(static_cast<size_t>(count), 0.0f);
    keys.assign(static_cast<size_t>(count), PhonemeKey());
    track->GetSampleValues(times.data(), nullptr, keys.data());
    return true;
}

float LipSync2::PhonemeAnimationData::KeyOffset(const std::vector<float>& times)
{
    return AreLineBuffersEnabled() && !times.empty() ? std::max(0.0f, -times[0]) : 0.0f;
}

float LipSync2::PhonemeAnimationData::SyncRangeStart(float offset) const
{
    return GetLineBufferTimeA() + mfLineStartTime - offset;
}

Handle<Chore> LipSync2::PhonemeAnimationData::BuildPhonemeChore(const Handle<PhonemeTable>& hTable,
                                                                Map<String, String>& agentNames)
{
    PhonemeTable* table = hTable.IsEmpty() ? nullptr : hTable.GetObject();
    if (table == nullptr)
        return Handle<Chore>();
    const String name = PhonemeChoreName(mhLineAnimation, hTable);
    const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_VHCache);
    const HandleBase found = ObjCacheMgr::Get()->Find(address);
    if (!found.IsEmpty() && found.IsLoaded())
    {
        return ReusePhonemeChore(Handle<Chore>(found.GetHandleObjectInfo()));
    }
    std::vector<float> times;
    std::vector<PhonemeKey> keys;
    if (!ReadPhonemeKeys(times, keys))
        return Handle<Chore>();
    LoadTableDependants(*table);
    auto* chore = new Chore();
    if (chore == nullptr)
        return Handle<Chore>();
    chore->mName = name;
    FillPhonemeChore(*chore, *table, times, keys, agentNames);
    if (found.IsEmpty())
    {
        const HandleBase record = ObjCacheMgr::Get()->AddObject(address, chore, GetMetaClassDescription<Chore>());
        if (record.IsEmpty())
        {
            delete chore;
            return Handle<Chore>();
        }
        return Handle<Chore>(record.GetHandleObjectInfo());
    }
    found.GetHandleObjectInfo()->SetObject(chore);
    return Handle<Chore>(found.GetHandleObjectInfo());
}

Chore* LipSync2::PhonemeAnimationData::FillPhonemeChore(Chore& chore, PhonemeTable& table,
                                                        const std::vector<float>& times,
                                                        const std::vector<PhonemeKey>& keys,
                                                        Map<String, String>& agentNames)
{
    const float lineEnd = (mpLineController ? mpLineController->mLength : 0.0f) - GetLineBufferTimeB();
    const float offset = KeyOffset(times);
    const bool buffers = AreLineBuffersEnabled();
    const String speaker = mpAgent ? mpAgent->mName : String();
    float choreEnd = offset + lineEnd;
    int32_t priority = 1;
    float lastTime = 0.0f;
    float lastHoldEnd = 0.0f;
    Map<String, ChoreAgent*> agentsByName;
    int32_t knownAgents = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(keys.size()); ++i)
    {
        const PhonemeKey& key = keys[i];
        if (key.mPhoneme == kDefaultPhoneme)
            continue;
        const float start = offset + times[i];
        if (start > lastTime)
        {
            ++priority;
            lastTime = start;
        }
        PhonemeTable::PhonemeEntry& entry = table.mAnimations[key.mPhoneme];
        const int32_t index =
            chore.AddResource(entry.mAnimation.GetName(), entry.mAnimation.GetTypeDescription(),
                              Chore::eAdd_AddSubChoreAgents | Chore::eAdd_ListOnSubChoreAgents, HandleBase());
        ChoreResource* resource = chore.GetResource(index);
        if (resource == nullptr)
            continue;
        if (chore.GetNumAgents() != knownAgents)
        {
            for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
                if (ChoreAgent* agent = chore.GetAgent(a))
                    agentsByName.insert({agent->GetAgentName(), agent});
            knownAgents = chore.GetNumAgents();
        }
        Chore* clipChore = entry.mAnimation.GetTypeDescription() == GetMetaClassDescription<Chore>()
                               ? static_cast<Chore*>(entry.mAnimation.GetObject())
                               : nullptr;
        if (clipChore != nullptr)
        {
            for (int32_t a = 0; a < clipChore->GetNumAgents(); ++a)
            {
                const ChoreAgent* clipAgent = clipChore->GetAgent(a);
                const String& agentName = clipAgent != nullptr ? clipAgent->GetAgentName() : String();
                if (ChoreAgent* agent = GatheredAgent(chore, agentsByName, agentName, agentName))
                    agent->AddResource(index);
            }
        }
        else
        {
            if (agentsByName.find(speaker) == agentsByName.end())
                agentNames[String("default")] = speaker;
            if (ChoreAgent* agent = GatheredAgent(chore, agentsByName, speaker, String("default")))
                agent->AddResource(index);
        }
        resource->SetPriority(priority);
        float scale = 1.0f;
        if (!buffers)
        {
            const float span = entry.mTimeScalar * key.mHoldTime + key.mFadeInTime + key.mFadeOutTime;
            if (start + span > lineEnd)
                scale = (lineEnd - start) / span;
        }
        if (KeyframedValue<float>* curve = ContributionCurveOf(*resource))
        {
            const float peak =
                std::min(1.0f, entry.mContributionScalar * key.mTargetContribution * table.mContributionScaler);
            const float fadedIn = start + scale * key.mFadeInTime;
            const float held = fadedIn + scale * key.mHoldTime;
            const float fadedOut = held + scale * key.mFadeOutTime;
            curve->AddSample(start, 0.0f, eTangentFlat);
            curve->AddSample(fadedIn, peak, eTangentSmooth);
            curve->AddSample(held, peak, eTangentSmooth);
            curve->AddSample(fadedOut, 0.0f, eTangentFlat);
            lastHoldEnd = held;
            choreEnd = std::max(choreEnd, fadedOut);
        }
    }
    chore.SetLength(choreEnd);
    if (mpLipController)
        mpLipController->SetLength(choreEnd);

    PhonemeTable::PhonemeEntry& fallback = table.mAnimations[kDefaultPhoneme];
    const int32_t index =
        chore.AddResource(fallback.mAnimation.GetName(), fallback.mAnimation.GetTypeDescription(), 0, HandleBase());
    if (ChoreResource* resource = chore.GetResource(index))
    {
        resource->SetPriority(0);
        if (KeyframedValue<float>* curve = ContributionCurveOf(*resource))
        {
            curve->AddSample(0.0f, 0.0f, eTangentFlat);
            curve->AddSample(kDefaultRampTime, 1.0f, eTangentFlat);
            curve->AddSample(lastHoldEnd - kDefaultRampTime, 1.0f, eTangentFlat);
            curve->AddSample(lastHoldEnd, 0.0f, eTangentFlat);
        }
        for (auto& [agentName, agent] : agentsByName)
            agent->AddResource(index);
    }
    if (buffers)
    {
        const float syncStart = SyncRangeStart(offset);
        AddSyncRanges(syncStart, syncStart + choreEnd);
    }
    return &chore;
}

Handle<Chore> LipSync2::PhonemeAnimationData::ReusePhonemeChore(const Handle<Chore>& cached)
{
    if (mTimeCurve.mSamples.GetSize() != 0 || mContributionCurve.mSamples.GetSize() != 0 || mpChoreAgentInst == nullptr)
        return cached;
    std::vector<float> times;
    std::vector<PhonemeKey> keys;
    if (!ReadPhonemeKeys(times, keys))
        return Handle<Chore>();
    const float offset = KeyOffset(times);
    const Chore* chore = cached.GetObject();
    const float length = chore != nullptr ? chore->mLength : 0.0f;
    if (mpLipController)
        mpLipController->SetLength(length);
    if (AreLineBuffersEnabled())
    {
        const float syncStart = SyncRangeStart(offset);
        AddSyncRanges(syncStart, syncStart + length);
    }
    return cached;
}

void LipSync2::PhonemeAnimationData::AddSyncRanges(float start, float end)
{
    if (mTimeCurve.mSamples.GetSize() != 0 || mContributionCurve.mSamples.GetSize() != 0 || mpChoreAgentInst == nullptr)
        return;
    mTimeCurve.AddSample(start, 0.0f, eTangentKnot);
    mTimeCurve.AddSample(end, 1.0f, eTangentKnot);
    mContributionCurve.AddSample(start, 0.0f, eTangentStepped);
    mContributionCurve.AddSample(start + kSyncStepInset, 1.0f, eTangentStepped);
    mContributionCurve.AddSample(end - kSyncStepInset, 1.0f, eTangentStepped);
    mContributionCurve.AddSample(end, 0.0f, eTangentStepped);
    mpChoreAgentInst->AddSync(ChoreAgentInst::eSync_Time, mpLipController, &mTimeCurve);
    mpChoreAgentInst->AddSync(ChoreAgentInst::eSync_Contribution, mpLipController, &mContributionCurve);
}
