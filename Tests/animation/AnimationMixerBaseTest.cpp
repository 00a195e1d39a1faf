// The mixer base: contributions, their two lists, sorting, dirty marks up a tree of mixers, release.

#include <gtest/gtest.h>

#include "MixerTestSupport.h"

namespace
{

class AnimationMixerBaseTest : public ::testing::Test
{
protected:
    void TearDown() override { PlaybackController::FlushDeleted(); }
};

TEST_F(AnimationMixerBaseTest, NewContributionsWaitForTheSort)
{
    Ptr<PlaybackController> playing = MakePlayingController(1);
    Ptr<PlaybackController> idle(PlaybackController::New());
    AnimationMixer<float> mixer;
    AddMixerChild(mixer, playing.Get(), OwnedValue(1.0f));
    AddMixerChild(mixer, idle.Get(), OwnedValue(2.0f));
    auto* silent = OwnedValue(3.0f);
    silent->mFlags.Set(eMixer_NoActiveValues);
    AddMixerChild(mixer, playing.Get(), silent);
    EXPECT_EQ(mixer.mInactiveValues.mCount, 3);
    EXPECT_EQ(mixer.mActiveValues.mCount, 0);
    EXPECT_TRUE(mixer.IsDirty());
    EXPECT_EQ(playing->GetMixerValueInfos().mCount, 2);
    EXPECT_EQ(playing->GetRefCount(), 3); // the test's holder and two contributions

    mixer.SortValues();
    EXPECT_FALSE(mixer.IsDirty());
    EXPECT_EQ(mixer.mActiveValues.mCount, 1);
    EXPECT_EQ(mixer.mInactiveValues.mCount, 2);
    EXPECT_FALSE(mixer.mFlags.Test(eMixer_NoActiveValues));
}

TEST_F(AnimationMixerBaseTest, EqualPrioritiesKeepTheirOrder)
{
    Ptr<PlaybackController> a = MakePlayingController(5);
    Ptr<PlaybackController> b = MakePlayingController(10);
    Ptr<PlaybackController> c = MakePlayingController(5);
    AnimationMixer<float> mixer;
    for (PlaybackController* controller : {a.Get(), b.Get(), c.Get()})
        AddMixerChild(mixer, controller, OwnedValue(0.0f));
    mixer.SortValues();
    EXPECT_EQ(ActiveControllers(mixer), (std::vector<PlaybackController*>{b.Get(), c.Get(), a.Get()}));
    // A second sort keeps the order.
    mixer.SortValues();
    EXPECT_EQ(ActiveControllers(mixer), (std::vector<PlaybackController*>{b.Get(), c.Get(), a.Get()}));
}

TEST_F(AnimationMixerBaseTest, ControllerChangesMarkTheTreeDirty)
{
    struct Case
    {
        const char* mName;
        void (*mChange)(PlaybackController&);
        bool mDirty;
    };
    const Case cases[] = {
        {"contribution 0.5 to 0.2", [](PlaybackController& c) { c.SetContribution(0.2f); }, false},
        {"contribution 0.5 to 0.000001", [](PlaybackController& c) { c.SetContribution(0.000001f); }, true},
        {"additive mix 1 to 1.5", [](PlaybackController& c) { c.SetAdditiveMix(1.5f); }, false},
        {"additive mix 1 to 0.5", [](PlaybackController& c) { c.SetAdditiveMix(0.5f); }, true},
        {"priority", [](PlaybackController& c) { c.SetPriority(3); }, true},
    };
    for (const Case& c : cases)
    {
        Ptr<PlaybackController> controller = MakePlayingController(1, 0.5f);
        auto* outer = new AnimationMixer<float>();
        auto* inner = new AnimationMixer<float>();
        AnimationMixer<float> top;
        AddMixerChild(*inner, controller.Get(), OwnedValue(1.0f));
        AddMixerChild(*outer, controller.Get(), inner);
        AddMixerChild(top, controller.Get(), outer);
        EXPECT_EQ(inner->mpParentNode, outer) << c.mName;
        for (AnimationMixerBase* mixer :
             {static_cast<AnimationMixerBase*>(inner), static_cast<AnimationMixerBase*>(outer),
              static_cast<AnimationMixerBase*>(&top)})
            mixer->SortValues();
        c.mChange(*controller);
        EXPECT_EQ(inner->IsDirty(), c.mDirty) << c.mName;
        EXPECT_EQ(outer->IsDirty(), c.mDirty) << c.mName;
        EXPECT_EQ(top.IsDirty(), c.mDirty) << c.mName;
        // The outer mixers were not owned by their contributions: they go with the test.
        top.RemoveValuesOfController(controller.Get());
        delete outer;
        delete inner;
    }
}

TEST_F(AnimationMixerBaseTest, AdditiveOrPartialEntriesSetTheLowestPriority)
{
    struct Case
    {
        const char* mName;
        bool mAdditive;
        float mAdditiveMix;
        int32_t mLowest;
    };
    const Case cases[] = {
        {"plain", false, 1.0f, kMixerNoAdditivePriority},
        {"partial", false, 0.5f, 7},
        {"additive", true, 1.0f, 7},
    };
    for (const Case& c : cases)
    {
        Ptr<PlaybackController> high = MakePlayingController(12);
        Ptr<PlaybackController> controller = MakePlayingController(7);
        controller->SetAdditiveMix(c.mAdditiveMix);
        AnimationMixer<float> mixer;
        AddMixerChild(mixer, high.Get(), OwnedValue(0.0f));
        auto* value = new SingleValue<float>(1.0f);
        if (c.mAdditive)
            value->mFlags.Set(eAnimValue_Additive);
        AddMixerChild(mixer, controller.Get(), value);
        mixer.SortValues();
        EXPECT_EQ(mixer.mMinAdditivePriority, c.mLowest) << c.mName;
        EXPECT_EQ(mixer.mFlags.Test(eMixer_HasAdditive), c.mLowest != kMixerNoAdditivePriority) << c.mName;
        mixer.RemoveValuesOfController(controller.Get());
        mixer.RemoveValuesOfController(high.Get());
        delete value;
    }
}

TEST_F(AnimationMixerBaseTest, RemovingOnlyInactiveEntriesLeavesTheMixerClean)
{
    Ptr<PlaybackController> active = MakePlayingController(1);
    Ptr<PlaybackController> idle(PlaybackController::New());
    SingleValue<float> a(1.0f), b(2.0f);
    AnimationMixer<float> mixer;
    AddMixerChild(mixer, active.Get(), &a);
    AddMixerChild(mixer, idle.Get(), &b);
    mixer.SortValues();

    EXPECT_TRUE(mixer.RemoveValuesOfController(idle.Get()));
    EXPECT_FALSE(mixer.IsDirty());
    EXPECT_EQ(idle->GetRefCount(), 1);
    EXPECT_EQ(idle->GetMixerValueInfos().mCount, 0);
    EXPECT_FALSE(mixer.RemoveValuesOfController(idle.Get()));

    EXPECT_TRUE(mixer.RemoveValuesOfController(active.Get()));
    EXPECT_TRUE(mixer.IsDirty());
    EXPECT_EQ(active->GetRefCount(), 1);
}

TEST_F(AnimationMixerBaseTest, EmptyMixerIsFiledInactiveByItsParent)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    Ptr<PlaybackController> idle(PlaybackController::New());
    AnimationMixer<float> parent;
    auto* child = new AnimationMixer<float>();
    child->mFlags.Set(eAnimValue_OwnedByHolder);
    AddMixerChild(*child, idle.Get(), OwnedValue(1.0f));
    AddMixerChild(parent, controller.Get(), child);
    parent.SortValues();
    EXPECT_TRUE(child->mFlags.Test(eMixer_NoActiveValues));
    EXPECT_EQ(parent.mActiveValues.mCount, 0);
    EXPECT_EQ(parent.mInactiveValues.mCount, 1);
}

TEST_F(AnimationMixerBaseTest, OwnedChildrenGoWithTheirContribution)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    int32_t calls = 0;
    bool ownedDeleted = false;
    bool keptDeleted = false;
    auto* owned = new CountingValue<float>(1.0f, &calls, &ownedDeleted);
    owned->mFlags.Set(eAnimValue_OwnedByHolder);
    CountingValue<float> kept(2.0f, &calls, &keptDeleted);
    {
        AnimationMixer<float> mixer;
        AddMixerChild(mixer, controller.Get(), owned);
        AddMixerChild(mixer, controller.Get(), &kept);
        mixer.SortValues();
        EXPECT_EQ(controller->GetRefCount(), 3);
    }
    EXPECT_TRUE(ownedDeleted);
    EXPECT_FALSE(keptDeleted);
    EXPECT_EQ(controller->GetRefCount(), 1);
    EXPECT_EQ(controller->GetMixerValueInfos().mCount, 0);
}

TEST_F(AnimationMixerBaseTest, FindValueInfoMatchesControllerAndBits)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    Ptr<PlaybackController> other = MakePlayingController(1);
    SingleValue<float> plain(1.0f), additive(2.0f), transient(3.0f);
    additive.mFlags.Set(eAnimValue_Additive);
    transient.mFlags.Set(eAnimValue_TransientTarget);
    AnimationMixer<float> mixer;
    AnimationMixerValueInfo* plainInfo = AddMixerChild(mixer, controller.Get(), &plain);
    AnimationMixerValueInfo* additiveInfo = AddMixerChild(mixer, controller.Get(), &additive);
    AnimationMixerValueInfo* transientInfo = AddMixerChild(mixer, controller.Get(), &transient);
    mixer.SortValues();
    EXPECT_EQ(mixer.FindValueInfo(controller.Get(), false, false), plainInfo);
    EXPECT_EQ(mixer.FindValueInfo(controller.Get(), true, false), additiveInfo);
    EXPECT_EQ(mixer.FindValueInfo(controller.Get(), false, true), transientInfo);
    EXPECT_EQ(mixer.FindValueInfo(controller.Get(), true, true), nullptr);
    EXPECT_EQ(mixer.FindValueInfo(other.Get(), false, false), nullptr);
}

TEST_F(AnimationMixerBaseTest, TypedMixerBlendsItsControllers)
{
    Ptr<PlaybackController> high = MakePlayingController(10, 0.5f);
    Ptr<PlaybackController> low = MakePlayingController(5, 1.0f);
    int32_t highCalls = 0;
    int32_t lowCalls = 0;
    CountingValue<float> highValue(2.0f, &highCalls);
    CountingValue<float> lowValue(10.0f, &lowCalls);
    AnimationMixer<float> mixer;
    AddMixerChild(mixer, low.Get(), &lowValue);
    AddMixerChild(mixer, high.Get(), &highValue);

    ComputedValue<float> out;
    mixer.Compute(out);
    EXPECT_FLOAT_EQ(out.mValue, 10.0f + (2.0f - 10.0f) * 0.5f);
    EXPECT_FLOAT_EQ(out.mContribution, 1.0f);

    // A full higher group hides the lower entry: its child is never called again.
    high->SetContribution(1.0f);
    lowCalls = 0;
    mixer.Compute(out);
    EXPECT_EQ(out.mValue, 2.0f);
    EXPECT_EQ(lowCalls, 0);

    // A stopped controller counts for nothing.
    high->Stop();
    mixer.Compute(out);
    EXPECT_EQ(out.mValue, 10.0f);
    mixer.RemoveValuesOfController(high.Get());
    mixer.RemoveValuesOfController(low.Get());
}

TEST_F(AnimationMixerBaseTest, CopiedMixerHoldsNoEntries)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    AnimationMixer<int32_t> mixer;
    mixer.mName = Symbol("copied");
    AddMixerChild(mixer, controller.Get(), OwnedValue<int32_t>(4));
    MetaClassDescription* description = GetMetaClassDescription<AnimationMixer<int32_t>>();
    alignas(AnimationMixer<int32_t>) unsigned char storage[sizeof(AnimationMixer<int32_t>)];
    description->mpVTable->mpCopyConstruct(storage, &mixer);
    auto* copy = reinterpret_cast<AnimationMixer<int32_t>*>(storage);
    EXPECT_EQ(copy->mName, Symbol("copied"));
    EXPECT_EQ(copy->mActiveValues.mCount + copy->mInactiveValues.mCount, 0);
    EXPECT_EQ(controller->GetMixerValueInfos().mCount, 1);
    description->mpVTable->mpDestroy(copy);
    EXPECT_EQ(controller->GetMixerValueInfos().mCount, 1);
}

} // namespace
