// The text-entry dialogs: requests opened by the render step, polls before, during and after, the
// provider's OK and Cancel, the Confirm Password row, template message lines, password results
// handed out once, and second requests refused while a dialog of that kind is open.

#include "app/GameEngine.h"
#include "app/platform/TextEntryDialogs.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace
{

class TextEntryDialogs : public ::testing::Test
{
protected:
    void SetUp() override { ResetTextEntryDialogs(); }
    void TearDown() override { ResetTextEntryDialogs(); }

    static void Answer(bool ok, int32_t frames, std::vector<String> texts = {})
    {
        TextEntryDialogAnswer answer;
        answer.ok = ok;
        answer.afterFrames = frames;
        answer.texts = std::move(texts);
        SetTextEntryDialogAnswer(answer);
    }

    static int32_t PollPassword()
    {
        String email("untouched"), password("untouched"), confirm("untouched");
        return PollPasswordDialog(email, password, confirm);
    }

    // One render step's part.
    static void Frame()
    {
        UpdateTextEntryDialogs();
        OpenRequestedTextEntryDialog();
    }
};

TEST_F(TextEntryDialogs, BeforeAnyDialogAPollIsFinishedButNotOk)
{
    EXPECT_EQ(PollPassword(), kTextEntryCancelled);
    String text("untouched");
    EXPECT_EQ(PollGenericTextDialog(text), kTextEntryCancelled);
    EXPECT_EQ(text, String("untouched"));
}

TEST_F(TextEntryDialogs, PasswordDialogOpensNextFrameAndAnswersOk)
{
    Answer(true, 2, {String("a@b.c"), String("pw"), String("pw")});
    ShowPasswordDialog(String("me@example.org"), String("Log in"), true);
    EXPECT_EQ(PollPassword(), kTextEntryOpen); // requested, not opened yet
    EXPECT_EQ(GetOpenTextEntryDialog(TextEntryDialogKind::Password), nullptr);
    Frame();
    const OpenTextEntryDialog* open = GetOpenTextEntryDialog(TextEntryDialogKind::Password);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->firstField, String("me@example.org"));
    EXPECT_EQ(open->messageLine, String("Log in"));
    EXPECT_TRUE(open->confirmRow);
    Frame();
    EXPECT_EQ(PollPassword(), kTextEntryOpen);
    Frame();
    String email, password, confirm;
    ASSERT_EQ(PollPasswordDialog(email, password, confirm), kTextEntryOk);
    EXPECT_EQ(email, String("a@b.c"));
    EXPECT_EQ(password, String("pw"));
    EXPECT_EQ(confirm, String("pw"));
    // Polling does not consume them; clearing does.
    EXPECT_EQ(PollPassword(), kTextEntryOk);
    ClearPasswordDialogResults();
    EXPECT_EQ(PollPasswordDialog(email, password, confirm), kTextEntryCancelled);
}

TEST_F(TextEntryDialogs, WithoutConfirmRowTheThirdTextIsEmptyAndOkWithoutTextsKeepsFields)
{
    Answer(true, 1);
    ShowPasswordDialog(String("me@example.org"), String(), false);
    Frame();
    EXPECT_EQ(GetOpenTextEntryDialog(TextEntryDialogKind::Password)->messageLine,
              String(kPasswordDialogTemplateMessage));
    EXPECT_FALSE(GetOpenTextEntryDialog(TextEntryDialogKind::Password)->confirmRow);
    Frame();
    String email, password, confirm("x");
    ASSERT_EQ(PollPasswordDialog(email, password, confirm), kTextEntryOk);
    EXPECT_EQ(email, String("me@example.org"));
    EXPECT_EQ(password, String());
    EXPECT_EQ(confirm, String());
}

TEST_F(TextEntryDialogs, GenericDialogCancelAndTemplateLine)
{
    Answer(false, 1);
    ShowGenericTextDialog(String("start"), String());
    Frame();
    EXPECT_EQ(GetOpenTextEntryDialog(TextEntryDialogKind::Generic)->messageLine, String("Please enter text!"));
    String text("untouched");
    EXPECT_EQ(PollGenericTextDialog(text), kTextEntryOpen);
    Frame();
    EXPECT_EQ(PollGenericTextDialog(text), kTextEntryCancelled);
    EXPECT_EQ(text, String("untouched"));
    // The password dialog was never involved.
    EXPECT_EQ(PollPassword(), kTextEntryCancelled);
}

TEST_F(TextEntryDialogs, LongAndInvalidTextsPassThroughUnchanged)
{
    const std::string big(64 * 1024, 'x');
    const String invalid("\xFF\xFE bad \xC3");
    Answer(true, 1, {String(big.c_str())});
    ShowGenericTextDialog(invalid, String(big.c_str()));
    Frame();
    EXPECT_EQ(GetOpenTextEntryDialog(TextEntryDialogKind::Generic)->firstField, invalid);
    Frame();
    String text;
    ASSERT_EQ(PollGenericTextDialog(text), kTextEntryOk);
    EXPECT_EQ(text.size(), big.size());
}

TEST_F(TextEntryDialogs, LastRequestWinsAndARequestWhileOpenIsRefused)
{
    ConsoleCapture console;
    Answer(true, 5);
    ShowGenericTextDialog(String("first"), String());
    ShowGenericTextDialog(String("second"), String());
    Frame();
    EXPECT_EQ(GetOpenTextEntryDialog(TextEntryDialogKind::Generic)->firstField, String("second"));
    ShowGenericTextDialog(String("third"), String());
    Frame();
    EXPECT_EQ(GetOpenTextEntryDialog(TextEntryDialogKind::Generic)->firstField, String("second"));
    bool refused = false;
    for (const ConsoleCapture::Line& line : console.Lines())
        refused = refused || line.text.find("ShowGenericTextBox") != std::string::npos;
    EXPECT_TRUE(refused);
    // Another kind may open meanwhile.
    ShowPasswordDialog(String(), String(), false);
    Frame();
    EXPECT_NE(GetOpenTextEntryDialog(TextEntryDialogKind::Password), nullptr);
}

TEST_F(TextEntryDialogs, TheEngineRenderStepOpensTheRequest)
{
    Answer(true, 100);
    ShowGenericTextDialog(String("t"), String());
    GameEngine::Render();
    EXPECT_NE(GetOpenTextEntryDialog(TextEntryDialogKind::Generic), nullptr);
}

} // namespace
