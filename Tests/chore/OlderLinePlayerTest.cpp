// A line of the older language database played as a chore resource: what it leaves on its
// controller (priority, voice flag, the legacy dialog instance, the subtitle) and what it attaches,
// in order, to that same controller.

#include <string>
#include <vector>

#include "ChorePlaybackSupport.h"
#include "LinePlayerSupport.h"
#include "chore/AttachToControllerInfo.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogUI.h"
#include "language/LanguageDatabase.h"
#include "language/Subtitle.h"
#include "resources/ObjCacheMgr.h"
#include "sound/SoundData.h"

namespace
{
using choreplaytest::ChorePlaybackTest;
using lineplayertest::LineController;
using lineplayertest::SubtitleOf;

// The attach operations of animations and sounds record what attached to which controller while a
// case runs (pushed at the head of the type's operations, taken off again at the end).
std::vector<std::pair<std::string, PlaybackController*>>& OlderLineAttachLog()
{
    static std::vector<std::pair<std::string, PlaybackController*>> sLog;
    return sLog;
}

// Chore playback attaches each resource's control animation too; only named animations are the
// line's.
int32_t RecordOlderLineAnimation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (static_cast<Animation*>(pObj)->mName != Symbol())
        OlderLineAttachLog().emplace_back("Animation", static_cast<ChoreAttachRequest*>(pUserData)->GetController());
    return eMetaOp_Succeed;
}

int32_t RecordOlderLineVoice(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    OlderLineAttachLog().emplace_back("SoundData", static_cast<ChoreAttachRequest*>(pUserData)->GetController());
    return eMetaOp_Succeed;
}

class ScopedAttachRecorder
{
public:
    explicit ScopedAttachRecorder(MetaClassDescription* type, MetaOperation record) : mType(type)
    {
        mOperation.id = eMetaOpId_AttachToController;
        mOperation.mpOpFn = record;
        mOperation.mpNext = type->mMetaOperationsList;
        type->mMetaOperationsList = &mOperation;
    }
    ~ScopedAttachRecorder() { mType->mMetaOperationsList = mOperation.mpNext; }
    ScopedAttachRecorder(const ScopedAttachRecorder&) = delete;
    ScopedAttachRecorder& operator=(const ScopedAttachRecorder&) = delete;

private:
    MetaClassDescription* mType;
    MetaOperationDescription mOperation;
};

class OlderLinePlayerTest : public ChorePlaybackTest
{
protected:
    static constexpr int32_t kLineID = 4100;

    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        OlderLineAttachLog().clear();
        MetaClassDescription* type = GetMetaClassDescription<LanguageDatabase>();
        mDB = Cache("older_player.langdb", static_cast<LanguageDatabase*>(type->New()));
        LanguageResource& line = mDB->mLanguageResources[kLineID];
        line.SetID(kLineID);
        line.mPrefix = "ANA";
        line.SetText(String("Hello there."));
        SetLanguageDatabase(String("older_player.langdb"));
        AddAnimation(std::to_string(kLineID) + ".anm", "Wave", 2.5f);
        auto* voice = static_cast<SoundData*>(GetMetaClassDescription<SoundData>()->New());
        voice->mLength = 2.5f;
        Cache(std::to_string(kLineID) + ".wav", voice);
        mTalker = AddAgent("Talker");
    }

    void TearDown() override
    {
        DialogManager::Get().SetChoreCreatorID(-1);
        PlaybackController::KillAll();
        PlaybackController::FlushDeleted();
        ClearLanguageDatabase();
        ChorePlaybackTest::TearDown();
    }

    LanguageResource& Line() { return mDB->mLanguageResources[kLineID]; }

    // A chore of the line on the talker, with the resource flags.
    Chore* AddLineChore(uint32_t resourceFlags)
    {
        static int sChore = 0;
        Chore* chore = AddChore("older_line_" + std::to_string(++sChore) + ".chore", 2.5f);
        const int32_t index = chore->AddResource(LanguageResource::NameForID(kLineID),
                                                 GetMetaClassDescription<LanguageResource>(), 0, HandleBase());
        ChoreResource* resource = chore->GetResource(index);
        EXPECT_NE(resource, nullptr);
        chore->GetAgent(chore->AddAgent(String("Talker")))->AddResource(index);
        resource->mResLength = 2.5f;
        resource->mFlags.mFlags |= resourceFlags;
        return chore;
    }

    LanguageDatabase* mDB = nullptr;
    Agent* mTalker = nullptr;
};

TEST_F(OlderLinePlayerTest, TheLineSpeaksAtLinePriorityWithItsSubtitleAnimationAndVoice)
{
    ScopedAttachRecorder animations(GetMetaClassDescription<Animation>(), &RecordOlderLineAnimation);
    ScopedAttachRecorder sounds(GetMetaClassDescription<SoundData>(), &RecordOlderLineVoice);
    Chore* chore = AddLineChore(0x100 | 0x200);
    Ptr<PlaybackController> played = Play(*chore);
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mPriority, 10000);
    EXPECT_TRUE(line->mFlags.Test(PlaybackController::eController_Voice));
    EXPECT_EQ(line->GetObjData<DialogInstance::InstanceID>(Symbol("dialog_instance")), nullptr);
    Subtitle* subtitle = SubtitleOf(line);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->mpController.Get(), line);
    EXPECT_EQ(subtitle->mFlags, uint32_t{Subtitle::eFlag_BeginsSequence | Subtitle::eFlag_EndsSequence});
    EXPECT_EQ(subtitle->mChoreName, chore->mName);
    ASSERT_FALSE(subtitle->mhLanguageResource.IsEmpty());
    EXPECT_EQ(subtitle->mhLanguageResource.GetObject(), &Line());
    EXPECT_TRUE(subtitle->mhLanguageRes.IsEmpty());
    const std::vector<std::pair<std::string, PlaybackController*>> expected = {{"Animation", line},
                                                                               {"SoundData", line}};
    EXPECT_EQ(OlderLineAttachLog(), expected);
}

TEST_F(OlderLinePlayerTest, SilenceAndTheResourceFlagsChooseWhatPlays)
{
    struct Case
    {
        const char* mpWhat;
        uint32_t mResourceFlags;
        bool mSilent;
        std::vector<std::string> mAttached;
    };
    const Case cases[] = {
        {"a spoken line", 0, false, {"Animation", "SoundData"}},
        {"a silent line", 0, true, {}},
        {"no lip sync (0x400)", 0x400, false, {"SoundData"}},
        {"no lip sync (0x2)", 0x2, false, {"SoundData"}},
    };
    ScopedAttachRecorder animations(GetMetaClassDescription<Animation>(), &RecordOlderLineAnimation);
    ScopedAttachRecorder sounds(GetMetaClassDescription<SoundData>(), &RecordOlderLineVoice);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        OlderLineAttachLog().clear();
        Line().mFlags = Flags(c.mSilent ? uint32_t{LanguageResource::eFlag_IsSilent} : 0u);
        Ptr<PlaybackController> played = Play(*AddLineChore(c.mResourceFlags));
        PlaybackController* line = LineController(played.Get());
        ASSERT_NE(line, nullptr);
        EXPECT_NE(SubtitleOf(line), nullptr);
        std::vector<std::string> attached;
        for (const auto& [type, controller] : OlderLineAttachLog())
        {
            attached.push_back(type);
            EXPECT_EQ(controller, line);
        }
        EXPECT_EQ(attached, c.mAttached);
    }
}

TEST_F(OlderLinePlayerTest, TheAnimationPlaysOnTheLineController)
{
    Ptr<PlaybackController> played = Play(*AddLineChore(0));
    // The first frame after Play is the pending one.
    Frame(0.25f);
    Frame(1.25f);
    EXPECT_FLOAT_EQ(KeyOf(mTalker, "Wave"), 0.5f);
}

TEST_F(OlderLinePlayerTest, TheLegacyDialogInstanceStartingTheChoreTagsTheLine)
{
    DialogManager::Get().SetChoreCreatorID(17);
    Ptr<PlaybackController> played = Play(*AddLineChore(0));
    DialogManager::Get().SetChoreCreatorID(-1);
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    const auto* record = line->GetObjData<DialogInstance::InstanceID>(Symbol("dialog_instance"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mID, 17);
    ASSERT_NE(SubtitleOf(line), nullptr);
    EXPECT_EQ(SubtitleOf(line)->mDialogInstanceID, 17);
}

TEST_F(OlderLinePlayerTest, TheLinesOfARunningLegacyInstanceWithAnUnspokenItemAreHidden)
{
    auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
    ASSERT_NE(resource, nullptr);
    DialogItem* aside = resource->CreateSoloItem();
    aside->mName = String("Aside");
    aside->AddExchange(); // its timed text never runs here, so the item keeps playing
    const Handle<DialogResource> handle(ObjCacheMgr::Get()
                                            ->AddObject(ResourceAddress(Symbol("older_player.dlg")), resource,
                                                        GetMetaClassDescription<DialogResource>())
                                            .GetHandleObjectInfo());
    DialogManager& manager = DialogManager::Get();
    const int32_t id = manager.RunDialog(handle, String("Aside"), String());
    manager.Update();
    DialogInstance* instance = manager.GetDialogInstance(id);
    ASSERT_NE(instance, nullptr);

    struct Case
    {
        int32_t tag;
        bool spoken;
        bool hidden;
    };
    const Case cases[] = {
        {id, true, false},
        {id, false, true},
        {id + 100, false, false}, // an instance the manager does not know hides nothing
    };
    for (const Case& c : cases)
    {
        instance->SetSpoken(c.spoken);
        manager.SetChoreCreatorID(c.tag);
        Ptr<PlaybackController> played = Play(*AddLineChore(0));
        manager.SetChoreCreatorID(-1);
        Subtitle* subtitle = SubtitleOf(LineController(played.Get()));
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->IsHidden(), c.hidden) << c.tag << " " << c.spoken;
    }
    manager.StopAll();
    manager.Update();
    DialogUI::Get().ClearTimedTexts();
}

TEST_F(OlderLinePlayerTest, ARequestWithoutAgentInstanceOrControllerIsSkipped)
{
    ChoreAttachRequest* none = nullptr;
    AttachToControllerInfo empty;
    MetaClassDescription* type = GetMetaClassDescription<LanguageResource>();
    const int32_t before = Subtitle::GetCount();
    EXPECT_EQ(PerformMetaOperation(&Line(), type, nullptr, eMetaOpId_AttachToController, nullptr, none),
              eMetaOp_Skipped);
    EXPECT_EQ(PerformMetaOperation(&Line(), type, nullptr, eMetaOpId_AttachToController, nullptr,
                                   static_cast<ChoreAttachRequest*>(&empty)),
              eMetaOp_Skipped);
    EXPECT_EQ(Subtitle::GetCount(), before);
}
} // namespace
