// Stopping the scenes ends every legacy dialog (instances and timed texts, without end callbacks)
// while the dialog graphs are off, and leaves them while the graphs run.

#include <gtest/gtest.h>

#include "TimedTextTestSupport.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogUI.h"
#include "dialog/LegacyDialogTeardown.h"
#include "dlg/DlgSystemSettings.h"
#include "scene/SceneOpenHooks.h"
#include "support/LegacyDialogCache.h"

namespace
{
int gLegacyTeardownEnds = 0;

void CountLegacyTeardownEnd(int32_t)
{
    ++gLegacyTeardownEnds;
}

TEST(LegacyDialogTeardownTest, StoppingTheScenesClearsTheLegacyDialogsOnlyWhileTheGraphsAreOff)
{
    ASSERT_EQ(GetSceneOpenHooks().dialogs.stopDialogs, &StopLegacyDialogs);
    const Handle<DialogResource> resource = AddLegacyDialogToCache("legacy_teardown.dlg", {"Intro"});
    resource.GetObject()->CreateSoloItem()->mName = String("Aside");
    DialogManager& manager = DialogManager::Get();
    const TestTimedTextLines nothingToShow{-1};
    for (const bool graphsOn : {true, false})
    {
        SCOPED_TRACE(graphsOn);
        gLegacyTeardownEnds = 0;
        const int32_t running = manager.RunDialog(resource, String("Intro"), String());
        manager.Update();
        const int32_t pending = manager.RunDialog(resource, String("Aside"), String());
        ASSERT_NE(manager.GetDialogInstance(running), nullptr);
        manager.GetDialogInstance(running)->GetEndCallbacks().AddCallback(
            new FunctionImpl<int32_t>(&CountLegacyTeardownEnd));
        DialogUI::Get().AddTimedText(running, &nothingToShow);
        EnableDlgSystem(graphsOn);
        StopSceneActivities(false);
        ResetDlgSystemVersion();
        EXPECT_EQ(manager.GetDialogInstance(pending) != nullptr, graphsOn);
        EXPECT_EQ(manager.IsRunning(), graphsOn);
        EXPECT_EQ(DialogUI::Get().GetTimedTexts().size(), graphsOn ? 1u : 0u);
        EXPECT_EQ(gLegacyTeardownEnds, 0);
        manager.Clear();
        DialogUI::Get().ClearTimedTexts();
    }
}
TEST(LegacyDialogTeardownTest, TheShutdownUpdateDeletesFinishedTimedTextsOnlyWhileTheGraphsAreOff)
{
    const TestTimedTextLines nothingToShow{-1};
    for (const bool graphsOn : {true, false})
    {
        SCOPED_TRACE(graphsOn);
        TimedText* finished = DialogUI::Get().AddTimedText(1, &nothingToShow);
        ASSERT_NE(finished, nullptr);
        // With nothing to show, its first update finishes it.
        finished->Update();
        ASSERT_TRUE(finished->IsFinished());
        EnableDlgSystem(graphsOn);
        UpdateLegacyDialogUIAtShutdown();
        ResetDlgSystemVersion();
        EXPECT_EQ(DialogUI::Get().GetTimedTexts().size(), graphsOn ? 1u : 0u);
        DialogUI::Get().ClearTimedTexts();
    }
}
} // namespace
