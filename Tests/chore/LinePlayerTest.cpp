// A localised line played as a chore resource: what the line player leaves on the resource's
// controller (priority, voice flag, the dialog instance, the subtitle and its flags) and what it
// attaches, in order, to that controller.

#include <cstdio>

#include "LinePlayerSupport.h"
#include "dialog/DialogInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystemSettings.h"
#include "language/Subtitle.h"

namespace
{
using lineplayertest::LineController;
using lineplayertest::LinePlayerTest;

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
    // The subtitle's record, named after its address, leads the records though added after the tag.
    const ObjData* first = line->GetFirstObjData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mpObj, subtitle);
    char anon[32];
    std::snprintf(anon, sizeof(anon), "anon%p", static_cast<void*>(subtitle));
    EXPECT_EQ(first->mName, Symbol(anon));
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
