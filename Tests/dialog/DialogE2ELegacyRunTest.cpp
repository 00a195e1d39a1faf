// The sample game's legacy dialog played frame by frame (0.1 s): "Intro" starts with its enter item,
// offers two choices, and the second ends the dialog; the first leads back to the choices; the
// unspoken solo item "Greeting" plays without telling the dialog UI it began or ended. Every line
// is 20 bytes of text and plays as timed text for 1.5 s.

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "DialogRunTestSupport.h"
#include "core/object/Periodic.h"
#include "dialog/TimedText.h"
#include "language/LanguageDatabaseTestSupport.h"
#include "playback/PlaybackController.h"
#include "support/E2ELegacyDialog.h"

using namespace DialogRunTest;

namespace
{
constexpr float kFrame = 0.1f;
constexpr int32_t kMaxFrames = 100;
// 1.5 s of 0.1 s frames: a 20-byte line's time.
constexpr int32_t kLineFrames = 15;

class DialogE2ELegacyRunTest : public DialogRunFixtureOn<OlderLanguageDatabaseFixture>
{
protected:
    DialogE2ELegacyRunTest() { mpResourceName = E2ELegacyDialog::kFileName; }

    void SetUp() override
    {
        DialogRunFixtureOn<OlderLanguageDatabaseFixture>::SetUp();
        E2ELegacyDialog::Build(*mpResource);
        const int32_t ids[] = {E2ELegacyDialog::kE1Line, E2ELegacyDialog::kC1Line, E2ELegacyDialog::kC2Line,
                               E2ELegacyDialog::kGreetingLine};
        LanguageDatabase* db = MakeCachedDatabase("e2e_legacy_english.langdb", {ids[0], ids[1], ids[2], ids[3]});
        for (size_t i = 0; i < std::size(ids); ++i)
            db->mLanguageResources[ids[i]].SetText(String(E2ELegacyDialog::kLineTexts[i]));
        SetLanguageDatabase(String("e2e_legacy_english.langdb"));
        DialogManager::InstallTimedTextHandler();
        RecordItemEvents() = true;
    }

    void TearDown() override
    {
        DialogUI::Get().ClearTimedTexts();
        DialogManager::RemoveTimedTextHandler();
        DialogRunFixtureOn<OlderLanguageDatabaseFixture>::TearDown();
    }

    // The rest of a frame after the dialog update: the controllers, then the periodic objects
    // (the dialog UI and its timed texts).
    static void FinishFrame()
    {
        PlaybackController::UpdateAll(kFrame, kFrame);
        Periodic::UpdateAll();
    }

    // Whole frames until an event of the name is recorded: how many that took, -1 when it never
    // came.
    static int32_t FramesUntil(const char* event)
    {
        for (int32_t frame = 1; frame <= kMaxFrames; ++frame)
        {
            Update();
            FinishFrame();
            for (const auto& recorded : RecordedEvents())
                if (recorded.first == event)
                    return frame;
        }
        return -1;
    }

    // From "Intro"'s start to its choices: checks each step and leaves the choices offered.
    void PlayToTheChoices(int32_t id)
    {
        Update();
        EXPECT_EQ(TakeEvents(),
                  (Events{{"DlgBegin", id}, {"BranchBegin", id}, {"ItemBegin", id}, {"ExchangeBegin", id}}));
        FinishFrame();
        // The exchange has no chore: its line plays as timed text, 1.5 s for its 20 bytes; its end
        // is seen in the frame after the one that reached it.
        ASSERT_EQ(DialogUI::Get().GetTimedTexts().size(), 1u);
        ASSERT_TRUE(DialogUI::Get().GetTimedTexts()[0]->GetLineController());
        EXPECT_FLOAT_EQ(DialogUI::Get().GetTimedTexts()[0]->GetLineController()->mLength, 1.5f);
        const int32_t frames = 1 + FramesUntil("ExchangeEnd");
        EXPECT_GE(frames, kLineFrames);
        EXPECT_LE(frames, kLineFrames + 3);
        EXPECT_EQ(TakeEvents(), (Events{{"ExchangeEnd", id}}));
        Update();
        EXPECT_EQ(TakeEvents(), (Events{{"ItemEnd", id}, {"NewChoice", id}}));
        FinishFrame();
        ASSERT_NE(Instance(id), nullptr);
        EXPECT_EQ(Instance(id)->GetNumChoices(), 2);
    }
};

TEST_F(DialogE2ELegacyRunTest, TheSecondChoiceEndsTheDialogAndResumesTheWaiter)
{
    const int32_t id = Run("Intro");
    PlayToTheChoices(id);
    Instance(id)->SelectChoice(1);
    EXPECT_EQ(TakeEvents(), (Events{{"ItemBegin", id}, {"ExchangeBegin", id}}));
    EXPECT_GE(FramesUntil("DlgEnd"), kLineFrames);
    EXPECT_EQ(TakeEvents(),
              (Events{{"ExchangeEnd", id}, {"ItemEnd", id}, {"BranchEnd", id}, {"End", id}, {"DlgEnd", id}}));
    EXPECT_EQ(Instance(id), nullptr);
}

TEST_F(DialogE2ELegacyRunTest, TheFirstChoiceLeadsBackToTheChoices)
{
    const int32_t id = Run("Intro");
    PlayToTheChoices(id);
    Instance(id)->SelectChoice(0);
    EXPECT_GE(FramesUntil("NewChoice"), kLineFrames);
    EXPECT_EQ(
        TakeEvents(),
        (Events{{"ItemBegin", id}, {"ExchangeBegin", id}, {"ExchangeEnd", id}, {"ItemEnd", id}, {"NewChoice", id}}));
    EXPECT_EQ(Instance(id)->GetNumChoices(), 2);
}

TEST_F(DialogE2ELegacyRunTest, TheUnspokenSoloItemNeitherBeginsNorEndsADialog)
{
    const int32_t id = Run("Greeting");
    EXPECT_GE(FramesUntil("End"), kLineFrames);
    EXPECT_EQ(TakeEvents(),
              (Events{{"ItemBegin", id}, {"ExchangeBegin", id}, {"ExchangeEnd", id}, {"ItemEnd", id}, {"End", id}}));
    Update();
    EXPECT_EQ(Instance(id), nullptr);
    EXPECT_TRUE(TakeEvents().empty());
}
} // namespace
