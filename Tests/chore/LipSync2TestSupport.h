#pragma once

// Shared by the tests of the second-generation lip sync: the line players' talking agent and line,
// phoneme tables of two clips in the object cache, line animations holding a "Phoneme" track, the
// talker's own chore resource keyed as a test asks, and the project settings the lip sync reads
// (lip sync 2, line buffers) set through the preferences.

#include <string>
#include <utility>
#include <vector>

#include "LinePlayerSupport.h"
#include "animation/AnimationManager.h"
#include "chore/ChoreAgentInst.h"
#include "language/LanguageTestSupport.h"
#include "language/LipSync2.h"
#include "language/PhonemeTable.h"
#include "properties/GlobalPrefs.h"

namespace lipsync2test
{
// A curve's keys as (time, value).
using CurvePoints = std::vector<std::pair<float, float>>;

struct TimedKey
{
    float mTime;
    const char* mpPhoneme;
    float mFadeIn;
    float mHold;
    float mFadeOut;
    float mTarget;
};

class LipSync2Test : public lineplayertest::LinePlayerTest
{
protected:
    void SetUp() override
    {
        LinePlayerTest::SetUp();
        static int sRun = 0;
        mRun = std::to_string(++sRun);
        SetGlobalPrefsGetter(&LanguageTestPrefs);
        LanguageTestPrefs().GetObject()->ClearKeys(false);
        LipSync2::ResetProjectSettings();
        LipSync2::InstallProjectCallbacks();
        AddAnimation("l2_aa" + mRun + ".anm", "Wave", 1.0f);
        AddAnimation("l2_ee" + mRun + ".anm", "Nod", 1.0f);
        mMouth = AddTable("l2_mouth" + mRun + ".ptable");
        mOther = AddTable("l2_other" + mRun + ".ptable");
    }

    void TearDown() override
    {
        LinePlayerTest::TearDown();
        for (const std::string& name : mCachedChores)
            ObjCacheMgr::Get()->DropObjectByAddress(
                ResourceAddress(Symbol(name.c_str()), ResourceAddress::eScheme_VHCache));
        LipSync2::RemoveProjectCallbacks();
        LipSync2::ResetProjectSettings();
        SetGlobalPrefsGetter(nullptr);
    }

    Handle<PhonemeTable> AddTable(const std::string& name)
    {
        PhonemeTable* table = Cache(name, static_cast<PhonemeTable*>(GetMetaClassDescription<PhonemeTable>()->New()));
        table->AddAnimation(Symbol("AA"), Handle<Animation>::HandleFromName(Symbol(("l2_aa" + mRun + ".anm").c_str())));
        table->AddAnimation(Symbol("EE"), Handle<Animation>::HandleFromName(Symbol(("l2_ee" + mRun + ".anm").c_str())));
        return Handle<PhonemeTable>::HandleFromName(Symbol(name.c_str()));
    }

    // A line animation whose "Phoneme" track holds the keys (and animates the agent's key of that
    // name when played).
    Handle<Animation> AddLineAnimation(const std::string& name, const std::vector<TimedKey>& keys)
    {
        auto* animation = new Animation();
        animation->mName = Symbol(name.c_str());
        auto* track = new KeyframedValue<PhonemeKey>();
        track->mName = Symbol("Phoneme");
        track->SetMixFlags(AnimationManager::kPropertyValueKind);
        for (const TimedKey& k : keys)
        {
            PhonemeKey key;
            key.mPhoneme = Symbol(k.mpPhoneme);
            key.mFadeInTime = k.mFadeIn;
            key.mHoldTime = k.mHold;
            key.mFadeOutTime = k.mFadeOut;
            key.mTargetContribution = k.mTarget;
            track->AddSample(k.mTime, key, eTangentStepped);
        }
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
        Cache(name, animation);
        return Handle<Animation>::HandleFromName(Symbol(name.c_str()));
    }

    // The settings through the preferences, as a project file would give them.
    template <class T>
    static void SetProjectKey(const char* key, const T& value)
    {
        LanguageTestPrefs().GetObject()->SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }
    static void EnableLipSync2() { SetProjectKey("Enable LipSync 2.0", true); }
    static void UseLineBuffers(float start, float end)
    {
        SetProjectKey("Enable LipSync 2.0", true);
        SetProjectKey("Enable Lipsync Line Buffers", true);
        SetProjectKey("Lipsync Line Start Buffer", start);
        SetProjectKey("Lipsync Line End Buffer", end);
    }

    // The talker's own resource in the chore, keyed with mumble mouths or style idles at the times.
    template <class T>
    static void KeyOwnResource(Chore& chore, const char* value, const std::vector<std::pair<float, T>>& keys)
    {
        const int32_t index = chore.AddResource(Symbol("Talker"), nullptr, Chore::eAdd_AgentResource, HandleBase());
        ChoreResource* own = chore.GetResource(index);
        ASSERT_NE(own, nullptr);
        chore.GetAgent(chore.AddAgent(String("Talker")))->AddResource(index);
        auto* curve = new KeyframedValue<T>();
        curve->mName = Symbol(value);
        for (const auto& [time, key] : keys)
            curve->AddSample(time, key, eTangentStepped);
        own->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(curve));
    }
    // How many syncs of the kind the agent instance keeps for the controller.
    static int32_t SyncsOf(const ChoreAgentInst& inst, ChoreAgentInst::SyncKind kind,
                           const PlaybackController* controller)
    {
        int32_t count = 0;
        for (ChoreAgentInst::SyncValue* sync = inst.GetSyncs(kind).GetHead(); sync != nullptr;
             sync = LinkedList<ChoreAgentInst::SyncValue>::Next(sync))
            count += sync->mpController.Get() == controller ? 1 : 0;
        return count;
    }

    // The name the phoneme chore of the animation and table is cached under (dropped after the test).
    std::string PhonemeChoreName(const Handle<Animation>& animation, const Handle<PhonemeTable>& table)
    {
        const std::string name = std::to_string(animation.GetObjectName().GetCRC()) +
                                 std::to_string(table.GetObjectName().GetCRC()) + ".chore";
        mCachedChores.push_back(name);
        return name;
    }

    static CurvePoints CurveKeys(const KeyframedValue<float>* curve)
    {
        CurvePoints keys;
        if (curve != nullptr)
            for (int32_t i = 0; i < curve->mSamples.GetSize(); ++i)
                keys.emplace_back(curve->mSamples[i].mTime, curve->mSamples[i].mValue);
        return keys;
    }

    static const KeyframedValue<float>* ContributionOf(const ChoreResource& resource)
    {
        return dynamic_cast<const KeyframedValue<float>*>(resource.GetControlValue(Symbol("contribution"), 0));
    }

    std::string mRun;
    Handle<PhonemeTable> mMouth;
    Handle<PhonemeTable> mOther;
    std::vector<std::string> mCachedChores;
};
} // namespace lipsync2test
