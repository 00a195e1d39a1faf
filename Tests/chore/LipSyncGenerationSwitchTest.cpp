// The project switch between the two lip-sync generations: a speaker carrying both components has
// its line's phoneme keys followed by the first generation while the switch is off and its line
// handed to the second while it is on; both components follow the speaker's table either way.

#include <memory>

#include "LipSync2TestSupport.h"
#include "language/LipSync.h"
#include "language/LipSyncTableEntry.h"
#include "scene/agent/Node.h"

namespace
{
using lipsync2test::LipSync2Test;

class LipSyncGenerationSwitchTest : public LipSync2Test
{
protected:
    void SetUp() override
    {
        LipSync2Test::SetUp();
        // The speaker's keys as the lip-sync module gives them.
        SetAgentKey(mTalker, "Phoneme", PhonemeKey());
        SetAgentKey(mTalker, "Phoneme Table", mMouth);
        mFirst = std::make_unique<LipSync>();
        mFirst->SetAgent(Ptr<Agent>(mTalker));
        auto* second = new LipSync2;
        second->AttachAgent(Ptr<Agent>(mTalker));
        ASSERT_TRUE(mTalker->GetNode()->AddObjData(Symbol(), second));
        mAnimation = AddLineAnimation("switch_line" + mRun + ".anm",
                                      {{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}, {1.0f, "EE", 0.1f, 0.2f, 0.1f, 1.0f}});
        PhonemeChoreName(mAnimation, mMouth);
        mDB->mLanguageResources[static_cast<ulong32>(mLineID)].mhAnimation = mAnimation;
    }
    void TearDown() override
    {
        PlaybackController::KillAll();
        PlaybackController::FlushDeleted();
        mFirst.reset();
        mTalker->GetNode()->RemoveObjData<LipSync2>(Symbol());
        LipSync2Test::TearDown();
    }

    static Symbol KeyNamed(const char* phoneme) { return phoneme != nullptr ? Symbol(phoneme) : PhonemeKey().mPhoneme; }
    LipSync2& Second() { return *mTalker->GetNode()->GetObjData<LipSync2>(Symbol()); }

    std::unique_ptr<LipSync> mFirst;
    Handle<Animation> mAnimation;
};

TEST_F(LipSyncGenerationSwitchTest, TheSwitchChoosesWhichGenerationMovesTheMouth)
{
    struct Case
    {
        bool mLipSync2;
        // The first generation's last key after the frames reach 0.5 s and 1.5 s into the line (null:
        // still the neutral key it was reset to).
        const char* mpKeyAtHalf;
        const char* mpKeyLater;
        int32_t mFirstGenerationKeysStarted; // by 0.5 s
        size_t mSecondGenerationLines;
    };
    const Case cases[] = {
        {false, "AA", "EE", 1, 0},
        {true, nullptr, nullptr, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLipSync2);
        SetProjectKey("Enable LipSync 2.0", c.mLipSync2);
        SetAgentKey(mTalker, "Phoneme", PhonemeKey());
        ASSERT_NE(mFirst->mCurrentTable, nullptr);
        const int32_t keysBefore = mFirst->mCurrentTable->GetActiveKeyCount();
        Ptr<PlaybackController> played = Play(*AddLineChore(0));
        // The first frame after Play is the pending one.
        Frame(0.25f);
        Frame(0.5f);
        EXPECT_EQ(mFirst->mCurrentKey.mPhoneme, KeyNamed(c.mpKeyAtHalf));
        EXPECT_EQ(mFirst->mCurrentTable->GetActiveKeyCount() - keysBefore, c.mFirstGenerationKeysStarted);
        Frame(1.0f);
        EXPECT_EQ(mFirst->mCurrentKey.mPhoneme, KeyNamed(c.mpKeyLater));
        ASSERT_EQ(Second().mPhonemeAnimations.size(), c.mSecondGenerationLines);
        if (c.mSecondGenerationLines > 0)
        {
            EXPECT_NE(Second().mPhonemeAnimations.begin()->second.FindTableController(mMouth), nullptr);
        }

        // Either way both components follow the speaker's table.
        SetAgentKey(mTalker, "Phoneme Table", mOther);
        EXPECT_EQ(Second().mhPhonemeTable, mOther);
        ASSERT_NE(mFirst->mCurrentTable, nullptr);
        EXPECT_EQ(mFirst->mTableEntries.count(mOther.GetObjectName()), 1u);
        EXPECT_EQ(mFirst->mCurrentTable, mFirst->mTableEntries[mOther.GetObjectName()].get());
        SetAgentKey(mTalker, "Phoneme Table", mMouth);
        played->Complete();
        PlaybackController::FlushDeleted();
    }
}
} // namespace
