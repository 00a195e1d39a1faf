// Cuts: embedded chores that are alternative edits of their base chore. Reading rebuilds the cut
// list and the cuts' base chores, finds the master cut and links clip resources; walks over a
// chore that contains itself end at the nesting depth with one line.

#include <gtest/gtest.h>

#include "chore/ChoreTestSupport.h"
#include "support/ConsoleCapture.h"

namespace
{
// Adds an embedded cut chore of that length; `master` marks it as the master cut.
void AddCut(Chore& base, const char* name, float length, bool master)
{
    Chore* cut = nullptr;
    HandleBase owned = NewOwnedRecord<Chore>(name, &cut);
    cut->mName = name;
    cut->mLength = length;
    cut->mFlags.Set(Chore::eFlag_IsCut);
    ChoreResource* resource = base.GetResource(base.AddResource(Symbol(name), nullptr, Chore::eAdd_Embedded, owned));
    resource->mFlags.Set(ChoreResource::eFlag_Cut);
    if (master)
        resource->mFlags.Set(ChoreResource::eFlag_MasterCut);
}

void AddClip(Chore& base, const char* name)
{
    base.AddResource(Symbol(name), nullptr, Chore::eAdd_Clip, HandleBase());
}

// The base chore with cuts A and B (B the master) and clips named after the base, B and nothing.
void ReadCutChore(Chore& read)
{
    Chore written;
    written.mName = "base.chore";
    AddCut(written, "cutA", 2.0f, false);
    AddCut(written, "cutB", 3.0f, true);
    AddClip(written, "base.chore");
    AddClip(written, "cutB");
    AddClip(written, "nothing");
    ASSERT_EQ(ReadChore(WriteChore(written), read), eMetaOp_Succeed);
}

Chore* CutObject(const Chore& chore, int32_t index)
{
    return static_cast<Chore*>(chore.GetResource(index)->mhObject.GetHandleObjectInfo()->GetObject());
}
} // namespace

TEST(ChoreCutTest, ReadingRebuildsTheCutsAndTheirBaseChore)
{
    Chore read;
    ReadCutChore(read);
    ASSERT_EQ(read.GetNumCuts(), 2);
    Chore* cutA = read.GetCutChore(0);
    Chore* cutB = read.GetCutChore(1);
    ASSERT_NE(cutA, nullptr);
    ASSERT_NE(cutB, nullptr);
    EXPECT_EQ(cutA, CutObject(read, 0));
    EXPECT_EQ(cutA->mLength, 2.0f);

    EXPECT_EQ(read.GetBaseChore(), &read);
    EXPECT_EQ(cutA->GetBaseChore(), &read);
    EXPECT_EQ(cutA->GetBaseChoreName(), String("base.chore"));
    EXPECT_EQ(cutA->GetHandle().GetHandleObjectInfo(), read.GetResource(0)->mhObject.GetHandleObjectInfo());

    EXPECT_EQ(read.GetMasterCut(), cutB);
    EXPECT_EQ(cutA->GetMasterCut(), cutB);
    EXPECT_EQ(read.ResolveCutChores(), 2);
}

TEST(ChoreCutTest, ClipResourcesLinkToTheBaseChoreOrItsCutOfTheSameName)
{
    Chore read;
    ReadCutChore(read);
    const ChoreResource& toBase = *read.GetResource(2);
    EXPECT_EQ(toBase.mhObject.GetObjectName(), Symbol("base.chore"));
    EXPECT_EQ(toBase.mhObject.GetTypeDescription(), GetMetaClassDescription<Chore>());
    EXPECT_EQ(read.GetResource(3)->mhObject, read.GetResource(1)->mhObject);
    EXPECT_TRUE(read.GetResource(4)->mhObject.IsEmpty());
}

TEST(ChoreCutTest, WithoutALoadableMasterCutTheChoreIsItsOwnMaster)
{
    Chore chore;
    AddCut(chore, "notMaster", 2.0f, false);
    EXPECT_EQ(chore.GetMasterCut(), &chore);

    Chore orphan;
    orphan.mFlags.Set(Chore::eFlag_IsCut);
    EXPECT_EQ(orphan.GetBaseChore(), nullptr);
    EXPECT_EQ(orphan.GetMasterCut(), &orphan);
}

TEST(ChoreCutTest, AChoreThatContainsItselfEndsEveryWalkWithOneLine)
{
    ListedChore self("self.chore");
    ChoreResource* inner = self.chore.GetResource(
        self.chore.AddResource(Symbol("self.chore"), GetMetaClassDescription<Chore>(), 0, HandleBase()));
    ASSERT_EQ(inner->mhObject.GetObject(), &self.chore);
    EXPECT_EQ(inner->mResLength, 1.0f);

    {
        ConsoleCapture console;
        EXPECT_TRUE(self.chore.HasNoAudio());
        EXPECT_EQ(console.TextsOf("Chore").size(), 1u);
    }
    {
        ConsoleCapture console;
        EXPECT_EQ(PerformMetaOperation(&self.chore, GetMetaClassDescription<Chore>(), nullptr, eMetaOpId_Load, nullptr,
                                       nullptr),
                  eMetaOp_Succeed);
        EXPECT_EQ(console.TextsOf("Chore").size(), 1u);
    }
    {
        ConsoleCapture console;
        self.chore.mFlags.Set(Chore::eFlag_IsCut);
        self.chore.SetBaseChore(&self.chore);
        EXPECT_EQ(self.chore.GetMasterCut(), &self.chore);
        EXPECT_EQ(console.TextsOf("Chore").size(), 1u);
        self.chore.SetBaseChore(nullptr);
    }
}
