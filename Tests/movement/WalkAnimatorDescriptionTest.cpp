// The walk animator's description: its members in order, and the clips it keeps from its agent's
// keys, whose active handles its preload and referenced-resource operations visit.

#include "BlendGraphFixture.h"

#include "chore/Chore.h"
#include "meta/MetaOperations.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "support/RecordDescriptionChecks.h"

namespace
{
using WalkAnimatorDescriptionTest = blendtest::BlendGraphFixture;

MetaClassDescription* WalkDescribedPointer()
{
    return GetMetaClassDescription<Ptr<PtrBase>>();
}
} // namespace

TEST_F(WalkAnimatorDescriptionTest, MembersComeInDescribedOrder)
{
    ExpectRecordDescription({&GetMetaClassDescription<WalkAnimator>,
                             "WalkAnimator",
                             nullptr,
                             {
                                 {"mpAgent", &WalkDescribedPointer, 0},
                                 {"mpIdleController", &WalkDescribedPointer, 0},
                                 {"mpBGMIdleStandController", &WalkDescribedPointer, 0},
                                 {"mpFaceIdleController", &WalkDescribedPointer, 0},
                                 {"mpEyeController", &WalkDescribedPointer, 0},
                                 {"mpTalkController", &WalkDescribedPointer, 0},
                                 {"mpForwardController", &WalkDescribedPointer, 0},
                                 {"mPrevPos", &GetMetaClassDescription<Vector3>, 0},
                                 {"mPrevQuat", &GetMetaClassDescription<Quaternion>, 0},
                                 {"mIdleScaleRange", &GetMetaClassDescription<TRange<float>>, 0},
                                 {"mIdleForceStart", &GetMetaClassDescription<float>, 0},
                             }});
}

TEST_F(WalkAnimatorDescriptionTest, TheClipsActiveHandlesAreTheResourcesItReferences)
{
    PropertySet& props = *mAgent->GetAgentProps();
    const Handle<Animation> idle = AddAnimation(1.0f);
    const Handle<Chore> talking(ResourceAddress(Symbol("walk_described_talk.chore"), ResourceAddress::eScheme_Locator));
    const Handle<Animation> missing(
        ResourceAddress(Symbol("walk_described_missing.anm"), ResourceAddress::eScheme_Locator));
    AnimOrChore idleClip;
    idleClip.SetAnimation(idle);
    AnimOrChore talkingClip; // an animation that cannot be had gives way to the chore
    talkingClip.mhAnim = missing;
    talkingClip.mhChore = talking;
    props.SetKeyValue(PropertyKeys::WalkAnimationIdle, idleClip);
    props.SetKeyValue(PropertyKeys::TalkingIdle, talkingClip);
    props.SetKeyValue(PropertyKeys::IdleForceStart, 2.5f);

    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetClip(0).mhAnim, idle);
    EXPECT_EQ(walk->GetClip(4).mhChore, talking);
    EXPECT_EQ(walk->mIdleForceStart, 2.5f);
    EXPECT_EQ(walk->mIdleScaleRange.min, WalkAnimator::kIdleScaleRangeDefault.min);
    EXPECT_EQ(walk->mIdleScaleRange.max, WalkAnimator::kIdleScaleRangeDefault.max);

    MetaClassDescription* type = GetMetaClassDescription<WalkAnimator>();
    Set<HandleObjectInfo*> records;
    EXPECT_EQ(PerformMetaOperation(walk, type, nullptr, eMetaOpId_CollectReferencedHandles, nullptr, &records),
              eMetaOp_Succeed);
    Set<HandleObjectInfo*> expected;
    expected.insert(idle.GetHandleObjectInfo());
    expected.insert(talking.GetHandleObjectInfo());
    EXPECT_EQ(records, expected);
    MetaOperationPreloadReferences preload;
    EXPECT_EQ(PerformMetaOperation(walk, type, nullptr, eMetaOpId_PreloadReferences, nullptr, &preload),
              eMetaOp_Succeed);

    // A clip key taken away leaves its clip empty at the next update.
    props.RemoveKey(PropertyKeys::TalkingIdle);
    walk->Update(0.1f);
    records.clear();
    PerformMetaOperation(walk, type, nullptr, eMetaOpId_CollectReferencedHandles, nullptr, &records);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(records.count(idle.GetHandleObjectInfo()), 1u);
}
