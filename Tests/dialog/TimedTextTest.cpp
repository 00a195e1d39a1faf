// Timed text: an exchange without a chore shown line by line, each line timed from its text or its
// voice, with the sequence marks of its subtitles, the action actors' lines left out, the item
// marked done after the last line, a dialog's end cutting it short, and the generated chore mode.

#include <gtest/gtest.h>

#include "TimedTextTestSupport.h"
#include "chore/Chore.h"
#include "dialog/DialogInstance.h"
#include "language/Subtitle.h"
#include "sound/SoundEventData.h"

namespace
{
using TimedTextTest = TimedTextFixture;

struct PlayedVoice
{
    HandleBase mhSound;
    PlaybackController* mpController;
    bool mbLanguage;
};
std::vector<PlayedVoice> gTimedTextVoices;

int32_t RecordTimedTextVoice(SoundPlayRequest& request)
{
    gTimedTextVoices.push_back({request.mhSound, request.mpController, request.mbLanguage});
    return 1;
}

TEST_F(TimedTextTest, EachLineLastsForItsTextOrItsVoice)
{
    struct Case
    {
        int32_t mLine;
        float mSeconds;
        bool mVoiced;
    };
    const Case cases[] = {
        {kTwentyBytes, 1.5f, false}, // 20 bytes at 0.075 s
        {kTenBytes, 1.0f, false},    // the minimum
        {kAnnotated, 1.0f, false},   // remarks and acting commands do not count
        {kVoiced, 0.4f, true},       // the voice wins, even below the minimum
    };
    SoundEventData::SetPreparedPlayer(&RecordTimedTextVoice);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        gTimedTextVoices.clear();
        TestTimedTextLines lines{c.mLine};
        TimedText timedText(5, &lines);
        timedText.Update();
        ASSERT_TRUE(timedText.GetLineController());
        EXPECT_FLOAT_EQ(timedText.GetLineController()->mLength, c.mSeconds);
        EXPECT_TRUE(timedText.GetLineController()->IsPlaying());
        ASSERT_EQ(gTimedTextVoices.size(), c.mVoiced ? 1u : 0u);
        if (c.mVoiced)
        {
            EXPECT_TRUE(gTimedTextVoices[0].mhSound ==
                        Handle<SoundData>::HandleFromName(Symbol("timed_text_voice.wav")));
            EXPECT_EQ(gTimedTextVoices[0].mpController, timedText.GetLineController().Get());
            EXPECT_TRUE(gTimedTextVoices[0].mbLanguage);
        }
    }
    SoundEventData::SetPreparedPlayer(nullptr);
}

TEST_F(TimedTextTest, TheLinesPlayInTurnAndTheLastOneMarksTheItemDone)
{
    TestTimedTextLines lines{kTwentyBytes, kTenBytes};
    TimedText timedText(9, &lines);
    EXPECT_EQ(timedText.GetNumLines(), 2);
    timedText.Update();
    EXPECT_EQ(timedText.GetNumLinesLeft(), 1);
    // The line's controller names the dialog instance, and so does its subtitle.
    const auto* record =
        timedText.GetLineController()->GetObjData<DialogInstance::InstanceID>(Symbol("dialog_instance"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mID, 9);
    ASSERT_NE(timedText.GetSubtitle(), nullptr);
    EXPECT_EQ(timedText.GetSubtitle()->mDialogInstanceID, 9);

    // The controller starts playing in the first frame and reports its end in the frame after the
    // one that reached it.
    const float first = RunLine(timedText);
    EXPECT_GE(first, 1.5f);
    EXPECT_LE(first, 1.75f);
    timedText.Update();
    EXPECT_EQ(timedText.GetNumLinesLeft(), 0);
    EXPECT_FLOAT_EQ(timedText.GetLineController()->mLength, 1.0f);
    EXPECT_TRUE(sDoneItems.empty());
    timedText.Update(); // nothing ended: nothing happens
    EXPECT_FALSE(timedText.IsFinished());

    const float second = RunLine(timedText);
    EXPECT_GE(second, 1.0f);
    EXPECT_LE(second, 1.25f);
    timedText.Update();
    EXPECT_TRUE(timedText.IsFinished());
    EXPECT_EQ(sDoneItems, std::vector<int32_t>{9});
}

TEST_F(TimedTextTest, SubtitlesMarkTheFirstAndLastLinesWithText)
{
    struct Case
    {
        std::initializer_list<int32_t> mLines;
        std::vector<uint32_t> mMarks; // per shown line
    };
    const uint32_t kFirst = Subtitle::eFlag_BeginsSequence;
    const uint32_t kLast = Subtitle::eFlag_EndsSequence;
    const Case cases[] = {
        {{kTwentyBytes, kTenBytes, kAnnotated}, {kFirst, 0, kLast}},
        {{kTenBytes}, {kFirst | kLast}},
        // A line with nothing to show carries no mark; an action actor's line is not counted.
        {{kOnlyRemark, kActionActor, kTenBytes, kOnlyRemark}, {0, kFirst | kLast, 0}},
        {{kOnlyRemark}, {0}},
    };
    for (const Case& c : cases)
    {
        TestTimedTextLines lines(c.mLines);
        TimedText timedText(3, &lines);
        std::vector<uint32_t> marks;
        for (size_t shown = 0; shown < c.mMarks.size(); ++shown)
        {
            timedText.Update();
            ASSERT_FALSE(timedText.IsFinished());
            marks.push_back(timedText.GetSubtitle()->mFlags);
            RunLine(timedText);
        }
        EXPECT_EQ(marks, c.mMarks);
        timedText.Update();
        EXPECT_TRUE(timedText.IsFinished());
    }
}

TEST_F(TimedTextTest, ActionActorsAndMissingLinesAreLeftOut)
{
    TestTimedTextLines actors{kActionActor, kActionActor2};
    TimedText onlyActors(4, &actors);
    EXPECT_EQ(onlyActors.GetNumLines(), 0);
    EXPECT_EQ(onlyActors.GetFirstTextIndex(), -1);
    onlyActors.Update();
    EXPECT_TRUE(onlyActors.IsFinished());
    EXPECT_EQ(sDoneItems, std::vector<int32_t>{4});

    // A line element naming no line and a line the database lacks are listed and skipped in turn.
    TestTimedTextLines gaps{-1, 99, kTenBytes};
    TimedText withGaps(6, &gaps);
    EXPECT_EQ(withGaps.GetNumLines(), 3);
    EXPECT_EQ(withGaps.GetFirstTextIndex(), 2);
    EXPECT_EQ(withGaps.GetLastTextIndex(), 2);
    withGaps.Update();
    EXPECT_FALSE(withGaps.IsFinished());
    EXPECT_EQ(withGaps.GetNumLinesLeft(), 0);
    EXPECT_FLOAT_EQ(withGaps.GetLineController()->mLength, 1.0f);

    TimedText noExchange(7, nullptr);
    noExchange.Update();
    EXPECT_TRUE(noExchange.IsFinished());
}

TEST_F(TimedTextTest, TheDialogsEndDropsTheLinesLeft)
{
    TestTimedTextLines lines{kTwentyBytes, kTenBytes, kAnnotated};
    TimedText* mine = DialogUI::Get().AddTimedText(11, &lines);
    TimedText* other = DialogUI::Get().AddTimedText(12, &lines);
    mine->Update();
    other->Update();
    TimedText::OnDialogEnded(11);
    EXPECT_EQ(mine->GetNumLinesLeft(), 0);
    EXPECT_TRUE(mine->GetSubtitle()->mbAdvanceRequested);
    EXPECT_EQ(other->GetNumLinesLeft(), 2);
    EXPECT_FALSE(other->GetSubtitle()->mbAdvanceRequested);
    // The line on show runs out, and the next update finishes.
    RunLine(*mine);
    mine->Update();
    EXPECT_TRUE(mine->IsFinished());
}

TEST_F(TimedTextTest, ALineAnimationNeedsTheSpeakersAgent)
{
    LanguageResource* line = GetCurrentLanguageDatabase()->GetLanguageResource(kTwentyBytes);
    ASSERT_NE(line, nullptr);
    Ptr<PlaybackController> controller(PlaybackController::New());
    EXPECT_FALSE(TimedText::PlayLineAnimation(*line, controller));
}

// The chore mode from the switch on: the generated chore's controller, then the item done once it
// has ended. True when everything held.
bool RunTimedTextChoreMode(const std::vector<int32_t>& doneItems)
{
    TimedText::UseCreateChores();
    TestTimedTextLines lines{kTwentyBytes, kActionActor};
    TimedText timedText(8, &lines);
    const Ptr<PlaybackController> controller = timedText.GetController();
    const bool built = controller && controller->mFlags.Test(TimedText::kGeneratedChoreControllerFlag) &&
                       controller->GetObjData<Chore>(Symbol("TimedText-generated chore")) != nullptr &&
                       timedText.GetSubtitle() == nullptr && timedText.GetNumLines() == 0;
    timedText.Update();
    const bool waits = !timedText.IsFinished();
    for (int32_t frame = 0; frame < 10 && controller && controller->IsPlaying(); ++frame)
        PlaybackController::UpdateAll(0.1f, 0.1f);
    timedText.Update();
    return built && waits && timedText.IsFinished() && doneItems == std::vector<int32_t>{8} &&
           TimedText::IsCreatingChores();
}

// The switch is never turned off, so the chore mode runs in a process of its own.
TEST_F(TimedTextTest, ChoreModePlaysOneGeneratedChoreAndEndsWithIt)
{
    EXPECT_EXIT(std::exit(RunTimedTextChoreMode(sDoneItems) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
} // namespace
