// Mover values taken into a chore agent instance: the absolute-node track goes to its mixer inside
// a blocking wrapper when the chore supplies an offset, unless the agent's attachment keeps it bare
// under the legacy preference; a path-distance track follows the resource controller's parent.

#include <gtest/gtest.h>

#include "animation/AnimationMixerBase.h"
#include "animation/BlockingValue.h"
#include "animation/CompressedPathBlockingValue.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "language/LanguageTestSupport.h"
#include "playback/PlaybackController.h"
#include "properties/GlobalPrefs.h"

namespace
{
constexpr int32_t kMover = 4;
const Symbol kTargetedBlockingPref("Legacy- Enable Targeted Blocking on Attachments");

Handle<PropertySet> MoverTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("chore_mover_values_test_prefs.prop");
    return sPrefs;
}

// One agent instance taking values of one resource under a resource controller with a parent,
// beside a nested chore's agent instance; preferences of the test's own.
struct MoverValueBench
{
    MoverValueBench()
    {
        MoverTestPrefs().GetObject()->ClearKeys(false);
        SetGlobalPrefsGetter(&MoverTestPrefs);
        mController->SetParent(mParent);
        mChoreAgent.SetAgentName("Hero");
        mInst.SetChoreAgentAndAgent(Ptr<ChoreAgent>(&mChoreAgent), Ptr<Agent>());
        mNestedInst.SetChoreAgentAndAgent(Ptr<ChoreAgent>(&mNestedChoreAgent), Ptr<Agent>());
        mRecord.mpAgentInst = &mInst;
        mRecord.mpNestedAgentInst = &mNestedInst;
        mRecord.mpResource = &mResource;
        mRecord.mpController = mController.Get();
    }
    ~MoverValueBench()
    {
        // The controller stops first: values bound to it hear of it before they go.
        mController->Stop();
        mController->Complete();
        mInst.mAnimation.ReleaseValues();
        SetGlobalPrefsGetter(nullptr);
    }
    MoverValueBench(const MoverValueBench&) = delete;
    MoverValueBench& operator=(const MoverValueBench&) = delete;

    // What the instance's mixer of that name, type and kind mixes for the resource controller.
    AnimationValueInterfaceBase* Mixed(const Symbol& name, int32_t kind)
    {
        AnimationValueInterfaceBase* found =
            mInst.mAnimation.FindValue(name, GetMetaClassDescription<Transform>(), kind, 0);
        AnimationMixerBase* mixer = found != nullptr ? found->AsMixerBase() : nullptr;
        AnimationMixerValueInfo* info =
            mixer != nullptr ? mixer->FindValueInfo(mController.Get(), false, false) : nullptr;
        return info != nullptr ? info->mpValue : nullptr;
    }

    Ptr<PlaybackController> mParent{PlaybackController::New()};
    Ptr<PlaybackController> mController{PlaybackController::New()};
    ChoreAgent mChoreAgent;
    ChoreAgent mNestedChoreAgent;
    ChoreResource mResource;
    ChoreAgentInst mInst;
    ChoreAgentInst mNestedInst;
    AttachToControllerInfo mRecord;
};
} // namespace

TEST(ChoreMoverValuesTest, TheAbsoluteNodeTrackIsWrappedUnlessAnAttachmentKeepsItBare)
{
    enum Pref
    {
        ePrefAbsent,
        ePrefOff,
        ePrefOn
    };
    struct Case
    {
        const char* mLabel;
        const char* mName;
        int32_t mKind;
        bool mOffset;
        Pref mPref;
        const char* mAttachTo; // the agent's attachment target; null: no attachment
        bool mNestedAttached;
        bool mWrapped;
    };
    const Case cases[] = {
        {"offset supplied", "absoluteNode", kMover, true, ePrefAbsent, nullptr, false, true},
        {"no offset", "absoluteNode", kMover, false, ePrefAbsent, nullptr, false, false},
        {"another name", "node", kMover, true, ePrefAbsent, nullptr, false, false},
        {"not a mover value", "absoluteNode", 3, true, ePrefAbsent, nullptr, false, false},
        {"attached, preference absent", "absoluteNode", kMover, true, ePrefAbsent, "Prop", false, true},
        {"attached, preference on", "absoluteNode", kMover, true, ePrefOn, "Prop", false, true},
        {"attached, preference off", "absoluteNode", kMover, true, ePrefOff, "Prop", false, false},
        {"attached to nothing, preference off", "absoluteNode", kMover, true, ePrefOff, "NoThInG", false, true},
        {"nested agent attached, preference off", "absoluteNode", kMover, true, ePrefOff, nullptr, true, false},
        {"nested agent attached, preference on", "absoluteNode", kMover, true, ePrefOn, nullptr, true, true},
    };
    KeyframedValue<Transform> offset;
    KeyframedValue<uint64_t> targets;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        MoverValueBench bench;
        if (c.mPref != ePrefAbsent)
            MoverTestPrefs().GetObject()->SetKeyValue<bool>(kTargetedBlockingPref, c.mPref == ePrefOn);
        bench.mChoreAgent.mAttachment.mbDoAttach = c.mAttachTo != nullptr;
        bench.mChoreAgent.mAttachment.mAttachTo = c.mAttachTo != nullptr ? c.mAttachTo : "";
        bench.mNestedChoreAgent.mAttachment.mbDoAttach = c.mNestedAttached;
        bench.mNestedChoreAgent.mAttachment.mAttachTo = "Prop";
        bench.mRecord.mpAbsoluteNodeValue = c.mOffset ? &offset : nullptr;
        bench.mRecord.mpTargetedBlockingValue = &targets;

        auto* track = new KeyframedValue<Transform>();
        track->mName = Symbol(c.mName);
        track->SetMixFlags(static_cast<uint32_t>(c.mKind));
        track->mFlags.Set(eAnimValue_OwnedByHolder | eAnimValue_SkipNameGather);
        ASSERT_TRUE(bench.mInst.ApplyResources(bench.mRecord, *track));

        AnimationValueInterfaceBase* mixed = bench.Mixed(track->mName, c.mKind);
        ASSERT_NE(mixed, nullptr);
        EXPECT_EQ(mixed->GetMetaClassDescription() == GetMetaClassDescription<BlockingValue>(), c.mWrapped);
        if (c.mWrapped)
        {
            const auto* wrapper = static_cast<BlockingValue*>(mixed);
            EXPECT_EQ(wrapper->mpChildValue, track);
            EXPECT_EQ(wrapper->mpOffsetValue, &offset);
            EXPECT_EQ(wrapper->mpAttachmentValue, &targets);
            EXPECT_EQ(wrapper->mpParentController, bench.mParent);
            EXPECT_EQ(wrapper->mName, track->mName);
            // Owned by its holder, with the track's other flags.
            constexpr uint32_t kExpected = eAnimValue_OwnedByHolder | eAnimValue_SkipNameGather;
            EXPECT_EQ(wrapper->mFlags.mFlags & kExpected, kExpected);
            EXPECT_EQ(wrapper->GetValueKind(), kMover);
        }
        else
        {
            EXPECT_EQ(mixed, track);
        }
    }
}

TEST(ChoreMoverValuesTest, APathDistanceTrackFollowsTheControllersParentUnlessTheResourceIsPathBlocking)
{
    const struct
    {
        const char* mName;
        uint32_t mResourceFlags;
        bool mBound;
    } cases[] = {
        {"pathDistanceNode", 0, true},
        {"pathDistanceNode", ChoreResource::eFlag_PathBlocking, false},
        {"pathNode", 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mName << " " << c.mResourceFlags);
        MoverValueBench bench;
        bench.mResource.mFlags.mFlags = c.mResourceFlags;
        auto* path = new CompressedPathBlockingValue();
        path->mName = Symbol(c.mName);
        path->SetMixFlags(kMover);
        path->mFlags.Set(eAnimValue_OwnedByHolder);
        ASSERT_TRUE(bench.mInst.ApplyResources(bench.mRecord, *path));
        EXPECT_EQ(bench.Mixed(path->mName, kMover), path);
        EXPECT_EQ(bench.mParent == path->GetHeldController(), c.mBound);
    }
}
