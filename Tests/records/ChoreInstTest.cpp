// The running chore that a chore's controller keeps as object data: found only as a ChoreInst under
// the empty name, removed first one first and deleted through its description, and copied through
// the description with a lock, a reference and a remap of its own.

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "chore/AgentMap.h"
#include "chore/ChoreInst.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"

namespace
{
// An instance of `chore` that refers to `controller`.
ChoreInst* NewChoreInstOf(HandleObjectInfo* chore, PlaybackController* controller)
{
    auto* inst = static_cast<ChoreInst*>(GetMetaClassDescription<ChoreInst>()->New());
    if (inst != nullptr)
    {
        inst->mhChore = Handle<Chore>(chore);
        inst->mpController = Ptr<PlaybackController>(controller);
        inst->mAgentNameRemap[String("default")] = String("Walker");
    }
    return inst;
}

class ChoreInstTest : public ::testing::Test
{
protected:
    void TearDown() override { PlaybackController::FlushDeleted(); }

    HandleObjectInfo mChore{ResourceAddress(Symbol("walk.chore"), ResourceAddress::eScheme_Memory),
                            GetMetaClassDescription<Chore>(), nullptr, true};
    // Held: an instance that still refers to its controller kills it and flushes the deleted
    // controllers, which takes every unheld one.
    Ptr<PlaybackController> mOwnerHeld{PlaybackController::New()};
    PlaybackController& mOwner = *mOwnerHeld;
    Ptr<PlaybackController> mPlayed{PlaybackController::New()};
};

TEST_F(ChoreInstTest, OnlyAChoreInstUnderTheEmptyNameCounts)
{
    struct Case
    {
        const char* mName;
        bool mChoreInst;
        bool mEmptyName;
        bool mExpected;
    };
    const Case cases[] = {
        {"a chore instance under the empty name", true, true, true},
        {"a chore instance under a name", true, false, false},
        {"another type under the empty name", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Ptr<PlaybackController> held(PlaybackController::New());
        PlaybackController& controller = *held;
        EXPECT_FALSE(HasChoreInst(controller));
        const Symbol name = c.mEmptyName ? Symbol() : Symbol("chore");
        if (c.mChoreInst)
            ASSERT_TRUE(controller.AddObjData(name, NewChoreInstOf(&mChore, mPlayed.Get())));
        else
            ASSERT_TRUE(controller.AddObjData(name, new AgentMap()));
        EXPECT_EQ(HasChoreInst(controller), c.mExpected);
        EXPECT_EQ(RemoveChoreInst(controller), c.mExpected);
        EXPECT_FALSE(HasChoreInst(controller));
        EXPECT_EQ(controller.GetObjDataCount(), c.mExpected ? 0 : 1);
    }
}

TEST_F(ChoreInstTest, RemovingDeletesTheFirstInstanceWithItsLockAndReference)
{
    const int32_t locks = mChore.GetLockCount();
    const int32_t references = mPlayed->GetRefCount();
    ChoreInst* first = NewChoreInstOf(&mChore, mPlayed.Get());
    ChoreInst* second = NewChoreInstOf(&mChore, mPlayed.Get());
    ASSERT_TRUE(mOwner.AddObjData(Symbol(), first));
    ASSERT_TRUE(mOwner.AddObjData(Symbol(), second));
    EXPECT_EQ(mChore.GetLockCount(), locks + 2);
    EXPECT_EQ(mPlayed->GetRefCount(), references + 2);

    EXPECT_TRUE(RemoveChoreInst(mOwner));
    EXPECT_EQ(mOwner.GetObjData<ChoreInst>(Symbol()), second);
    EXPECT_EQ(mChore.GetLockCount(), locks + 1);
    EXPECT_EQ(mPlayed->GetRefCount(), references + 1);
    EXPECT_TRUE(RemoveChoreInst(mOwner));
    EXPECT_FALSE(RemoveChoreInst(mOwner));
    EXPECT_EQ(mChore.GetLockCount(), locks);
    EXPECT_EQ(mPlayed->GetRefCount(), references);
}

TEST_F(ChoreInstTest, TheDescriptionNamesItAndCopiesWithALockAReferenceAndTheRemap)
{
    MetaClassDescription* d = GetMetaClassDescription<ChoreInst>();
    EXPECT_EQ(FindMetaClassDescription(Symbol("ChoreInst")), d);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(ChoreInst)));
    EXPECT_EQ(d->mpFirstMember, nullptr);
    EXPECT_EQ(d->mMetaOperationsList, nullptr);

    const int32_t locks = mChore.GetLockCount();
    const int32_t references = mPlayed->GetRefCount();
    ChoreInst* original = NewChoreInstOf(&mChore, mPlayed.Get());
    ASSERT_NE(original, nullptr);
    alignas(ChoreInst) unsigned char storage[sizeof(ChoreInst)];
    d->CopyConstruct(storage, original);
    auto* copy = reinterpret_cast<ChoreInst*>(storage);
    EXPECT_EQ(copy->mhChore.GetHandleObjectInfo(), &mChore);
    EXPECT_EQ(copy->mpController.Get(), mPlayed.Get());
    EXPECT_EQ(copy->mAgentNameRemap, original->mAgentNameRemap);
    EXPECT_EQ(mChore.GetLockCount(), locks + 2);
    EXPECT_EQ(mPlayed->GetRefCount(), references + 2);
    d->Destroy(copy);
    d->Delete(original);
    EXPECT_EQ(mChore.GetLockCount(), locks);
    EXPECT_EQ(mPlayed->GetRefCount(), references);
}

} // namespace
