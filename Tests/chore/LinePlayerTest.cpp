// A localised line played as a chore resource: what the line player leaves on the resource's
// controller (priority, voice flag, the dialog instance, the subtitle and its flags) and what it
// attaches, in order, to that controller.

#include <memory>
#include <string>
#include <vector>

#include "ChorePlaybackSupport.h"
#include "LinePlayerSupport.h"
#include "dialog/DialogInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystemSettings.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "language/Subtitle.h"

namespace
{
using choreplaytest::ChorePlaybackTest;
using lineplayertest::LineController;

class LinePlayerTest : public ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        static uint32_t sProject = 700;
        mDB = std::make_unique<LanguageDB>();
        mDB->mProjectID = ++sProject;
        mDB->miUniqueID = 1;
        mDB->AddToLoadedList();
        mLineName = "player_line_" + std::to_string(sProject) + ".lang";
        mLineID = MakeLanguageResID(mDB->mProjectID, mDB->miUniqueID, 1);
        LanguageRes& line = mDB->mLanguageResources[static_cast<ulong32>(mLineID)];
        line.mID = mLineID;
        line.mResName = Symbol(mLineName.c_str());
        LanguageResLocal* local = line.GetOrCreateLocalData(mDB->GetLanguageSelector(), true);
        local->mText = "Hello there. [smiles]";
        local->mPrefix = "ANA";
        mTalker = AddAgent("Talker");
    }

    void TearDown() override
    {
        ChorePlaybackTest::TearDown();
        mDB.reset();
    }

    // A chore of one line resource on the talker, with the resource flags and one block.
    Chore* AddLineChore(uint32_t resourceFlags)
    {
        static int sChore = 0;
        Chore* chore = AddChore("line_" + std::to_string(++sChore) + ".chore", 2.5f);
        const int32_t index =
            chore->AddResource(Symbol(mLineName.c_str()), GetMetaClassDescription<LanguageRes>(), 0, HandleBase());
        ChoreResource* resource = chore->GetResource(index);
        EXPECT_NE(resource, nullptr);
        chore->GetAgent(chore->AddAgent(String("Talker")))->AddResource(index);
        resource->mResLength = 2.5f;
        resource->mFlags.mFlags |= resourceFlags;
        ChoreResource::Block block;
        block.mStartTime = 0.0f;
        block.mEndTime = 2.5f;
        resource->mBlocks.Push(block);
        return chore;
    }

    std::unique_ptr<LanguageDB> mDB;
    std::string mLineName;
    uint32_t mLineID = 0;
    Agent* mTalker = nullptr;
};

TEST_F(LinePlayerTest, TheLineControllerSpeaksAtLinePriorityWithItsSubtitle)
{
    Chore* chore = AddLineChore(0x100 | 0x200);
    Ptr<PlaybackController> played = Play(*chore);
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mPriority, 10000);
    EXPECT_TRUE(line->mFlags.Test(PlaybackController::eController_Voice));
    auto* subtitle = static_cast<Subtitle*>(line->GetObjDataOfType(GetMetaClassDescription<Subtitle>()));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->mpController.Get(), line);
    EXPECT_EQ(subtitle->mFlags, uint32_t{Subtitle::eFlag_BeginsSequence | Subtitle::eFlag_EndsSequence});
    EXPECT_EQ(subtitle->mChoreName, chore->mName);
    EXPECT_EQ(subtitle->mpLanguageDB, mDB.get());
    EXPECT_EQ(subtitle->mDialogInstanceID, Subtitle::kNoDialogInstance);
    ASSERT_FALSE(subtitle->mhLanguageRes.IsEmpty());
    EXPECT_EQ(subtitle->mhLanguageRes.GetObject()->mID, mLineID);
    EXPECT_TRUE(subtitle->HasDisplayableText());
    EXPECT_EQ(Subtitle::FindByID(subtitle->mSubtitleID), subtitle);
    // The subtitle goes with its controller.
    const int32_t id = subtitle->mSubtitleID;
    PlaybackController::KillAll();
    played = nullptr;
    PlaybackController::FlushDeleted();
    EXPECT_EQ(Subtitle::FindByID(id), nullptr);
}

TEST_F(LinePlayerTest, TheResourceFlagsChooseTheSubtitlesSequenceMarks)
{
    struct Case
    {
        uint32_t mResourceFlags;
        uint32_t mSubtitleFlags;
    };
    const Case kCases[] = {
        {0, 0}, {0x100, Subtitle::eFlag_BeginsSequence}, {0x200, Subtitle::eFlag_EndsSequence}, {0x400, 0}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mResourceFlags);
        Ptr<PlaybackController> played = Play(*AddLineChore(c.mResourceFlags));
        PlaybackController* line = LineController(played.Get());
        ASSERT_NE(line, nullptr);
        auto* subtitle = static_cast<Subtitle*>(line->GetObjDataOfType(GetMetaClassDescription<Subtitle>()));
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->mFlags, c.mSubtitleFlags);
    }
}

TEST_F(LinePlayerTest, TheDialogInstanceBeingCreatedTagsTheLineAndItsSubtitle)
{
    EnableDlgSystem(true);
    DlgManager::Create();
    ASSERT_NE(DlgManager::Get(), nullptr);
    DlgManager::Get()->mCurrentInstanceID = 42;
    Ptr<PlaybackController> played = Play(*AddLineChore(0));
    DlgManager::Get()->mCurrentInstanceID = -1;
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    const auto* record = line->GetObjData<DialogInstance::InstanceID>(Symbol("dialog_instance"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mID, 42);
    auto* subtitle = static_cast<Subtitle*>(line->GetObjDataOfType(GetMetaClassDescription<Subtitle>()));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->mDialogInstanceID, 42);
    line->mEffectiveContribution = 0.0f;
    EXPECT_EQ(Subtitle::FindPlayingByDialogInstance(42), nullptr);
    line->mEffectiveContribution = 1.0f;
    EXPECT_EQ(Subtitle::FindPlayingByDialogInstance(42), subtitle);
    DlgManager::Destroy();
    EnableDlgSystem(false);
}

TEST_F(LinePlayerTest, ALineWhoseIdNoDatabaseHoldsLeavesTheControllerUntouched)
{
    Chore* chore = AddLineChore(0x100);
    // The resource still finds the record by its name, but its id leads nowhere.
    mDB->mLanguageResources[static_cast<ulong32>(mLineID)].mID = MakeLanguageResID(mDB->mProjectID + 5000, 1, 1);
    const int32_t before = Subtitle::GetCount();
    Ptr<PlaybackController> played = Play(*chore);
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->mPriority, 10000);
    EXPECT_FALSE(line->mFlags.Test(PlaybackController::eController_Voice));
    EXPECT_EQ(Subtitle::GetCount(), before);
}
} // namespace
