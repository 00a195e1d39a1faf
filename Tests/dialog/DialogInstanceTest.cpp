// The legacy dialog instance: its end callbacks, stopping, and the background chores it keeps for
// its elements (one controller per chore, at the priority of the latest requester).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chore/Chore.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogResource.h"
#include "playback/PlaybackController.h"
#include "resources/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace
{
std::vector<int32_t> gInstanceEnds;

void RecordInstanceEnd(int32_t id)
{
    gInstanceEnds.push_back(id);
}

// Removes itself from the ring while the ring is being called.
struct SelfRemovingWaiter
{
    void OnEnd(int32_t id)
    {
        gInstanceEnds.push_back(-id);
        mpRing->RemoveCallbacksOfObject(this);
    }
    Callbacks* mpRing = nullptr;
};

// A chore in the object cache under a name of its own, with the background flags given.
Symbol MakeBackgroundChore(uint32_t flags)
{
    static int sChoreCount = 0;
    const std::string name = "dialog_bg_" + std::to_string(++sChoreCount) + ".chore";
    Chore* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    chore->mFlags = Flags(flags);
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str())), chore, GetMetaClassDescription<Chore>());
    return Symbol(name.c_str());
}

TEST(DialogInstanceTest, EveryStopCallsTheEndCallbacksWhichMayRemoveThemselves)
{
    gInstanceEnds.clear();
    DialogInstance instance(Handle<DialogResource>(), nullptr);
    instance.SetInstanceID(7);
    SelfRemovingWaiter waiter;
    waiter.mpRing = &instance.GetEndCallbacks();
    instance.GetEndCallbacks().AddCallback(
        new MethodOptimizedImpl<SelfRemovingWaiter, int32_t>(&waiter, &SelfRemovingWaiter::OnEnd));
    instance.GetEndCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordInstanceEnd));
    EXPECT_FALSE(instance.IsStopped());
    instance.Stop();
    instance.Stop(); // harmless, and the waiters still listed hear it again
    EXPECT_TRUE(instance.IsStopped());
    EXPECT_EQ(gInstanceEnds, (std::vector<int32_t>{-7, 7, 7}));
}

TEST(DialogInstanceTest, AnUnloadableResourceStopsTheInstanceAtItsStart)
{
    for (bool solo : {false, true})
    {
        gInstanceEnds.clear();
        DialogInstance instance(Handle<DialogResource>::HandleFromName(Symbol("no_such_dialogs.dlg")), nullptr);
        instance.SetInstanceID(3);
        instance.GetEndCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordInstanceEnd));
        if (solo)
            instance.StartSoloItem(String("Greeting"));
        else
            instance.EnterDialog(String("Intro"), String());
        EXPECT_TRUE(instance.IsStopped()) << solo;
        EXPECT_EQ(gInstanceEnds, (std::vector<int32_t>{3})) << solo;
        EXPECT_FALSE(instance.HasSoloItem());
    }
}

TEST(DialogInstanceTest, ABackgroundChorePlaysOnceAtTheLatestPriority)
{
    struct Case
    {
        uint32_t flags;
        bool looping;
        float fade;
    };
    const Case cases[] = {
        {0, false, 0.0f},
        {Chore::eFlag_BackgroundFade, false, 0.25f},
        {Chore::eFlag_BackgroundLoop, true, 0.0f},
        {Chore::eFlag_BackgroundFade | Chore::eFlag_BackgroundLoop, true, 0.25f},
    };
    for (const Case& c : cases)
    {
        const Symbol name = MakeBackgroundChore(c.flags);
        DialogInstance instance(Handle<DialogResource>(), nullptr);
        instance.SetInstanceID(5);
        instance.PlayBackgroundChore(name, -998);
        instance.PlayBackgroundChore(name, -978);
        const DialogInstance::BGChoreState* state = instance.FindBackgroundChore(name);
        ASSERT_NE(state, nullptr) << c.flags;
        Ptr<PlaybackController> controller = state->mChorePBC;
        ASSERT_TRUE(controller) << c.flags;
        EXPECT_EQ(state->mPriorityStack.GetSize(), 2) << c.flags;
        EXPECT_EQ(controller->mPriority, -978) << c.flags;
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_Looping), c.looping) << c.flags;
        EXPECT_FLOAT_EQ(controller->mFadeDuration, c.fade) << c.flags;

        instance.ReleaseBackgroundChore(name);
        EXPECT_EQ(controller->mPriority, -998) << c.flags;
        controller->mEffectiveContribution = 1.0f; // as after the fade-in
        instance.ReleaseBackgroundChore(name);
        EXPECT_FALSE(instance.HasBackgroundChore(name)) << c.flags;
        // A fading chore fades out and stops at the end of the fade; the others stop at once.
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_FadingOut), c.fade > 0.0f) << c.flags;
        EXPECT_EQ(controller->IsPlaying(), c.fade > 0.0f) << c.flags;
        instance.ReleaseBackgroundChore(name); // no entry: nothing
    }
}

TEST(DialogInstanceTest, ReleasingAllPopsEachChoreOnceAndNamesIt)
{
    const Symbol once = MakeBackgroundChore(0);
    const Symbol twice = MakeBackgroundChore(0);
    DialogInstance instance(Handle<DialogResource>(), nullptr);
    instance.PlayBackgroundChore(once, -958);
    instance.PlayBackgroundChore(twice, -958);
    instance.PlayBackgroundChore(twice, -948);
    ConsoleCapture console;
    instance.ReleaseAllBackgroundChores();
    EXPECT_EQ(console.Lines().size(), 2u);
    EXPECT_FALSE(instance.HasBackgroundChore(once));
    ASSERT_TRUE(instance.HasBackgroundChore(twice));
    EXPECT_EQ(instance.FindBackgroundChore(twice)->mChorePBC->mPriority, -958);
}
} // namespace
