#pragma once

// Shared by the tests of the line players: a loaded database holding one line spoken by "Talker",
// chores of that one line resource, the controller chore playback made for it, the subtitle the
// line left on a controller, and attach operations replaced by recorders.

#include <memory>
#include <string>

#include "ChorePlaybackSupport.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "language/Subtitle.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"

namespace lineplayertest
{
// The (last) child of the chore's controller: the controller of its line resource.
inline PlaybackController* LineController(PlaybackController* choreController)
{
    PlaybackController* found = nullptr;
    PlaybackController::ForEachChildOf(choreController, [&found](PlaybackController* c) { found = c; });
    return found;
}

// Puts a recording attach operation at the head of the type's operations for as long as it lives.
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

inline Subtitle* SubtitleOf(PlaybackController* controller)
{
    return static_cast<Subtitle*>(controller->GetObjDataOfType(GetMetaClassDescription<Subtitle>()));
}

class LinePlayerTest : public choreplaytest::ChorePlaybackTest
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
} // namespace lineplayertest
