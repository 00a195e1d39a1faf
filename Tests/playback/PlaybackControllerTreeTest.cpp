// The controller record and its tree: initial values, contributions and volumes passed down,
// muting, play state following the root, reports to mixer entries, the script lock, and deletion
// of unreferenced controllers.

#include "PlaybackControllerTestSupport.h"

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"

namespace
{
using PC = PlaybackController;

// Mixer entries whose "mixer" is a counter: the hook counts the dirty marks per entry.
struct FakeMixerCounter
{
    int dirty = 0;
};

void CountDirtyMark(AnimationMixerBase* mixer)
{
    ++reinterpret_cast<FakeMixerCounter*>(mixer)->dirty;
}

AnimationMixerBase* AsMixer(FakeMixerCounter& counter)
{
    return reinterpret_cast<AnimationMixerBase*>(&counter);
}
} // namespace

TEST_F(PlaybackControllerTest, ANewControllerStartsFullAndSilentAtTheTail)
{
    PC* c = Make();
    EXPECT_EQ(c->mContribution, 1.0f);
    EXPECT_EQ(c->mEffectiveContribution, 1.0f);
    EXPECT_EQ(c->mSoundVolume, 1.0f);
    EXPECT_EQ(c->mEffectiveSoundVolume, 1.0f);
    EXPECT_EQ(c->mTimeScale, 1.0f);
    EXPECT_EQ(c->mAdditiveMix, 1.0f);
    EXPECT_EQ(c->mActiveContribution, 0.0f);
    EXPECT_EQ(c->GetRefCount(), 1);
    PC* last = PC::GetFirstController();
    while (PC::NextController(last) != nullptr)
        last = PC::NextController(last);
    EXPECT_EQ(last, c);
}

TEST_F(PlaybackControllerTest, ContributionAndVolumeMultiplyDownTheTree)
{
    PC* root = Make();
    PC* child = Make();
    PC* grandchild = Make();
    root->SetContribution(0.5f);
    root->SetSoundVolume(0.5f);
    child->SetContribution(0.8f);
    grandchild->SetContribution(0.5f);
    grandchild->SetParent(Ptr<PC>(child));
    child->SetParent(Ptr<PC>(root));
    EXPECT_FLOAT_EQ(child->mEffectiveContribution, 0.4f);
    EXPECT_FLOAT_EQ(grandchild->mEffectiveContribution, 0.2f);
    EXPECT_FLOAT_EQ(grandchild->mEffectiveSoundVolume, 0.5f);
    EXPECT_EQ(child->GetRoot(), root);
    EXPECT_EQ(grandchild->GetRoot(), root);

    // A muted child keeps 0 whatever the parent does; unmuting restores own x parent.
    child->SetMuted(true);
    root->SetContribution(1.0f);
    EXPECT_EQ(child->mEffectiveContribution, 0.0f);
    EXPECT_EQ(grandchild->mEffectiveContribution, 0.0f);
    EXPECT_FLOAT_EQ(child->mEffectiveSoundVolume, 0.5f); // mute leaves volume alone
    child->SetMuted(false);
    EXPECT_FLOAT_EQ(child->mEffectiveContribution, 0.8f);
    EXPECT_FLOAT_EQ(grandchild->mEffectiveContribution, 0.4f);

    // Leaving the parent: own values again.
    child->SetParent(nullptr);
    EXPECT_FLOAT_EQ(child->mEffectiveContribution, 0.8f);
    EXPECT_EQ(child->GetRoot(), child);
    EXPECT_EQ(root->GetStoppedCallbacks().Count(), 0);
}

TEST_F(PlaybackControllerTest, PlayStateFollowsTheRootAndDetachingStopsAnInactiveChild)
{
    PC* root = Make(5.0f);
    PC* child = Make(5.0f);
    PC* grandchild = Make(5.0f);
    grandchild->SetParent(Ptr<PC>(child));
    child->SetParent(Ptr<PC>(root));
    FakeMixerCounter mixer;
    AnimationMixerValueInfo::SetMarkMixerDirtyHook(&CountDirtyMark);
    AnimationMixerValueInfo info;
    info.mpMixer = AsMixer(mixer);
    grandchild->AddMixerValueInfo(&info);

    root->Play();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(grandchild->IsPlaying());
    EXPECT_EQ(grandchild->mActiveContribution, 1.0f);
    EXPECT_EQ(mixer.dirty, 1);

    child->SetParent(nullptr); // its own Active bit is clear
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_FALSE(grandchild->IsPlaying());
    EXPECT_EQ(grandchild->mActiveContribution, 0.0f);
    EXPECT_EQ(mixer.dirty, 2);
    EXPECT_TRUE(grandchild->RemoveMixerValueInfo(&info));
    EXPECT_FALSE(grandchild->RemoveMixerValueInfo(&info));
}

TEST_F(PlaybackControllerTest, MixerEntriesHearOnlyRealChanges)
{
    PC* c = Make(5.0f);
    FakeMixerCounter first, second;
    AnimationMixerValueInfo::SetMarkMixerDirtyHook(&CountDirtyMark);
    AnimationMixerValueInfo a, b;
    a.mpMixer = AsMixer(first);
    b.mpMixer = AsMixer(second);
    c->AddMixerValueInfo(&a);
    c->AddMixerValueInfo(&b);
    ASSERT_EQ(c->GetMixerValueInfos().mCount, 2);
    c->Play();
    const struct
    {
        const char* what;
        void (*change)(PC*);
        int dirtyAfter;
    } steps[] = {
        {"play crossed the threshold", [](PC*) {}, 1},
        {"0.5 to 0.2 stays above it", [](PC* p) { p->SetContribution(0.2f); }, 1},
        {"the same value again", [](PC* p) { p->SetContribution(0.2f); }, 1},
        {"below the threshold", [](PC* p) { p->SetContribution(0.000001f); }, 2},
        {"a new priority", [](PC* p) { p->SetPriority(4); }, 3},
        {"the same priority", [](PC* p) { p->SetPriority(4); }, 3},
        {"additive mix 1.0 to 1.5", [](PC* p) { p->SetAdditiveMix(1.5f); }, 3},
        {"additive mix below 1.0", [](PC* p) { p->SetAdditiveMix(0.5f); }, 4},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change(c);
        EXPECT_EQ(first.dirty, step.dirtyAfter);
        EXPECT_EQ(second.dirty, step.dirtyAfter);
    }
    c->RemoveMixerValueInfo(&a);
    c->RemoveMixerValueInfo(&b);
}

TEST_F(PlaybackControllerTest, CompletingAParentDetachesChildrenBeforeTheyComplete)
{
    PC* root = Make(5.0f);
    PC* child = Make(5.0f);
    child->SetParent(Ptr<PC>(root));
    child->CompleteWithParentToo();
    child->FollowParentPlayState();
    OnRing(child->GetStoppedCallbacks(),
           [this](PC* firing) { mLog.push_back(firing->GetParent().Get() == nullptr ? "detached" : "attached"); });
    root->Play();
    EXPECT_TRUE(child->mFlags.Test(PC::eController_Active));
    root->Complete();
    EXPECT_EQ(mLog, (std::vector<std::string>{"detached"}));
    EXPECT_TRUE(child->IsCompleted());
    EXPECT_EQ(root->GetStoppedCallbacks().Count(), 0);
    EXPECT_EQ(root->GetPlayStateCallbacks().Count(), 0);
}

TEST_F(PlaybackControllerTest, TimeFollowsTheParentOnlyWithOne)
{
    PC* alone = Make(5.0f);
    alone->SyncTimeToParent();
    EXPECT_FALSE(alone->mFlags.Test(PC::eController_TimeFollowsParent));

    PC* root = Make(5.0f);
    PC* child = Make(5.0f);
    child->SetParent(Ptr<PC>(root));
    child->SyncTimeToParent();
    root->SetTime(2.0f);
    EXPECT_EQ(child->mEffectiveTime, 2.0f);
    child->SetTime(1.0f);
    EXPECT_EQ(child->mEffectiveTime, 2.0f);
    child->SetParent(nullptr);
    EXPECT_EQ(child->mEffectiveTime, 1.0f);
}

TEST_F(PlaybackControllerTest, ParentsCountTheChildrenThatFollowTheirTime)
{
    PC* first = Make(5.0f);
    PC* second = Make(5.0f);
    PC* follower = Make(5.0f);
    PC* written = Make(5.0f);
    follower->SetParent(Ptr<PC>(first));
    written->SetParent(Ptr<PC>(first));
    follower->SyncTimeToParent();
    follower->SyncTimeToParent();
    EXPECT_EQ(first->GetTimeFollowingChildCount(), 1);
    // Writing the bit is following: the count and the times see it, and clearing it ends it.
    written->mFlags.Set(PC::eController_TimeFollowsParent);
    EXPECT_EQ(first->GetTimeFollowingChildCount(), 2);
    first->SetTime(2.0f);
    EXPECT_EQ(follower->mEffectiveTime, 2.0f);
    EXPECT_EQ(written->mEffectiveTime, 2.0f);
    written->mFlags.Clear(PC::eController_TimeFollowsParent);
    EXPECT_EQ(first->GetTimeFollowingChildCount(), 1);
    first->SetTime(2.5f);
    EXPECT_EQ(written->mEffectiveTime, 2.0f);
    written->SetTime(1.0f);
    EXPECT_EQ(written->mEffectiveTime, 1.0f);
    first->SetTime(2.0f);

    // A follower keeps following under its next parent, and leaves the old count.
    second->SetTime(3.0f);
    follower->SetParent(Ptr<PC>(second));
    EXPECT_EQ(first->GetTimeFollowingChildCount(), 0);
    EXPECT_EQ(second->GetTimeFollowingChildCount(), 1);
    EXPECT_EQ(follower->mEffectiveTime, 3.0f);
    first->SetTime(4.0f);
    EXPECT_EQ(follower->mEffectiveTime, 3.0f);

    follower->SetParent(nullptr);
    EXPECT_EQ(second->GetTimeFollowingChildCount(), 0);
    EXPECT_TRUE(follower->FollowsParentTime());
    EXPECT_EQ(follower->mEffectiveTime, 0.0f);
}

TEST_F(PlaybackControllerTest, ResourceLocksAreHeldUntilReleased)
{
    HandleObjectInfo record(ResourceAddress(Symbol("walk.anm"), ResourceAddress::eScheme_Memory),
                            GetMetaClassDescription<PC>(), nullptr, true);
    PC* c = Make();
    for (int i = 0; i < 25; ++i)
        c->AddResourceLock(&record);
    c->AddResourceLock(nullptr);
    EXPECT_EQ(c->GetResourceLockCount(), 25);
    EXPECT_EQ(record.GetLockCount(), 25);
    c->ReleaseResourceLocks();
    EXPECT_EQ(record.GetLockCount(), 0);
    EXPECT_EQ(c->GetResourceLockCount(), 0);
}

TEST_F(PlaybackControllerTest, TheDescriptionListsTheScriptMembersInOrder)
{
    MetaClassDescription* d = GetMetaClassDescription<PC>();
    ASSERT_NE(d, nullptr);
    const char* expected[] = {"mName",        "mLength",      "mTime",  "mTimeScale", "mContribution",
                              "mSoundVolume", "mAdditiveMix", "mFlags", "mLoops",     "mPriority"};
    int i = 0;
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember, ++i)
    {
        ASSERT_LT(i, 10);
        EXPECT_STREQ(m->mpName, expected[i]);
    }
    EXPECT_EQ(i, 10);
    String name;
    ASSERT_NE(d->GetOperation(eMetaOpId_GetName), nullptr);
    PC* c = Make();
    PerformMetaOperation(c, d, nullptr, eMetaOpId_GetName, nullptr, &name);
    EXPECT_STREQ(name.c_str(), "Controller");
}
