// The dialog UI: its nine callback rings and their engine setters, the test function reference,
// the script callback references, the timed texts it owns, and the dialog choice module's file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogUITestSupport.h"
#include "TimedTextTestSupport.h"
#include "core/object/FunctionBase.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "render/Font.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

namespace
{
std::vector<int32_t> gDialogUIFiredIDs;

void RecordDialogUIEvent(int32_t id)
{
    gDialogUIFiredIDs.push_back(id);
}

TEST(DialogUITest, EachEventCallsItsOwnRingWithTheInstanceID)
{
    using Fire = void (DialogUI::*)(int32_t);
    const Fire fires[DialogUI::kEventCount] = {
        &DialogUI::FireNewChoiceCallbacks,   &DialogUI::FireDialogBeginCallbacks,   &DialogUI::FireDialogEndCallbacks,
        &DialogUI::FireBranchBeginCallbacks, &DialogUI::FireBranchEndCallbacks,     &DialogUI::FireItemBeginCallbacks,
        &DialogUI::FireItemEndCallbacks,     &DialogUI::FireExchangeBeginCallbacks, &DialogUI::FireExchangeEndCallbacks,
    };
    DialogUI& ui = DialogUI::Get();
    for (int32_t event = 0; event < DialogUI::kEventCount; ++event)
    {
        SCOPED_TRACE(event);
        Callbacks& ring = ui.GetCallbacks(static_cast<DialogUI::Event>(event));
        ASSERT_TRUE(ring.IsEmpty());
        ring.AddCallback(new FunctionImpl<int32_t>(&RecordDialogUIEvent));
        gDialogUIFiredIDs.clear();
        for (int32_t other = 0; other < DialogUI::kEventCount; ++other)
            (ui.*fires[other])(100 + other);
        EXPECT_EQ(gDialogUIFiredIDs, std::vector<int32_t>{100 + event});
        ring.Clear();
    }
    gDialogUIFiredIDs.clear();
    FireNewChoiceCallbacks(3); // an empty ring: nothing
    ui.GetCallbacks(DialogUI::eNewChoice).AddCallback(new FunctionImpl<int32_t>(&RecordDialogUIEvent));
    FireNewChoiceCallbacks(4);
    EXPECT_EQ(gDialogUIFiredIDs, std::vector<int32_t>{4});
    ui.GetCallbacks(DialogUI::eNewChoice).Clear();
}

using DialogUIScriptTest = DialogUIScriptFixture;

TEST_F(DialogUIScriptTest, AnEngineSetterKeepsOnlyTheLastFunction)
{
    DialogUI& ui = DialogUI::Get();
    ui.SetItemBeginCallback(String("DialogUIFirst"));
    ui.SetItemBeginCallback(String("DialogUISecond"));
    ui.SetDlgEndCallback(String("DialogUIFirst"));
    ui.FireItemBeginCallbacks(7);
    ui.FireDialogEndCallbacks(8);
    EXPECT_EQ(TakeTrace(), "second7;first8;");
    EXPECT_EQ(ui.GetCallbacks(DialogUI::eItemBegin).Count(), 1);
}

TEST_F(DialogUIScriptTest, TheTestFunctionIsReferencedUntilReplaced)
{
    DialogUI& ui = DialogUI::Get();
    EXPECT_FALSE(ui.CallTestCallback(String("a"), String("b")));
    ui.SetDlgTestCallback(String("DialogUITest"));
    EXPECT_NE(ui.GetTestCallbackRef(), 0);
    EXPECT_TRUE(ui.CallTestCallback(String("a"), String("b")));
    EXPECT_EQ(TakeTrace(), "a+b;");

    ConsoleCapture console;
    ui.SetDlgTestCallback(String("dialogUINotAFunction"));
    EXPECT_NE(ui.GetTestCallbackRef(), 0); // reported, and referenced all the same
    EXPECT_EQ(console.TextsOf("ScriptOutput").size(), 1u);
    ui.SetDlgTestCallback(String("DialogUIMissing"));
    EXPECT_EQ(ui.GetTestCallbackRef(), 0);

    ui.SetDlgTestCallback(String("DialogUITest"));
    ui.ClearTestCallback();
    EXPECT_EQ(ui.GetTestCallbackRef(), 0);
}

TEST_F(DialogUIScriptTest, ScriptCallbackReferencesAreCalledWithTheValueAsText)
{
    ConsoleCapture console;
    int32_t ref = 0;
    EXPECT_FALSE(SetScriptCallbackRef(String("DialogUIMissing"), ref, String("DialogTest")));
    EXPECT_EQ(ref, 0);
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_EQ(console.Lines().back().text, "non-existant lua function passed to DialogTest");
    EXPECT_FALSE(CallScriptCallbackRef(ref, 3));

    EXPECT_TRUE(SetScriptCallbackRef(String("DialogUIRef"), ref, String("DialogTest")));
    EXPECT_TRUE(CallScriptCallbackRef(ref, -12));
    EXPECT_EQ(TakeTrace(), "ref-12;");
    ScriptManager::UnrefRegistry(ref);
}

using DialogUITimedTextTest = TimedTextFixture;

TEST_F(DialogUITimedTextTest, FinishedTimedTextsGoAtTheNextUpdateAndTheOthersKeepTheirOrder)
{
    DialogUI& ui = DialogUI::Get();
    TestTimedTextLines twoLines{kTenBytes, kTenBytes};
    TestTimedTextLines actorsOnly{kActionActor};
    TimedText* first = ui.AddTimedText(1, &twoLines);
    TimedText* finishing = ui.PlayTextOnlyExchange(2, &actorsOnly);
    TimedText* last = ui.AddTimedText(3, &twoLines);
    EXPECT_EQ(ui.FindTimedText(2), finishing);
    EXPECT_EQ(ui.FindTimedText(4), nullptr);

    finishing->Update(); // no line to show: done at once
    ASSERT_TRUE(finishing->IsFinished());
    EXPECT_EQ(ui.GetTimedTexts().size(), 3u);
    ui.Update();
    EXPECT_EQ(ui.GetTimedTexts(), (std::vector<TimedText*>{first, last}));
    EXPECT_EQ(ui.FindTimedText(2), nullptr);

    ui.ClearTimedTexts();
    EXPECT_TRUE(ui.GetTimedTexts().empty());
    ui.ClearTimedTexts(); // an empty list: nothing
    EXPECT_TRUE(ui.GetTimedTexts().empty());
}

TEST_F(DialogUITimedTextTest, TheFrameWalkPlaysTimedTextsAndTheDialogUIDeletesThem)
{
    DialogUI& ui = DialogUI::Get();
    TestTimedTextLines lines{kTenBytes};
    ui.AddTimedText(5, &lines);
    int32_t frames = 0;
    for (; frames < 50 && !ui.GetTimedTexts().empty(); ++frames)
    {
        Periodic::UpdateAll();
        PlaybackController::UpdateAll(0.1f, 0.1f);
    }
    EXPECT_TRUE(ui.GetTimedTexts().empty());
    EXPECT_EQ(sDoneItems, std::vector<int32_t>{5});
    EXPECT_LT(frames, 20);
}

TEST(DialogUIModuleTest, TheChoiceModuleFileIsASelectableTextLabelledDialogChoice)
{
    // The parents' sets are had first, as when the module files are written in order.
    for (const char* parent : {"module_selectable.prop", "module_text.prop"})
    {
        Handle<PropertySet> handle = Handle<PropertySet>::HandleFromName(Symbol(parent));
        ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
        if (!handle.GetHandleObjectInfo()->GetObject())
            handle.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    }
    TempFolder temp("dialog_choice_module");
    Ptr<ResourceConcreteLocation> folder(new TestFolderLocation(temp.mPath));
    ASSERT_TRUE(RegisterDialogUIModules(folder));
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(folder, String("module_dialog_choice.prop"), written));
    EXPECT_EQ(written.GetNumKeys(false), 3);
    const bool* selectable = written.GetKeyValue<bool>(Symbol("Game Selectable"));
    ASSERT_NE(selectable, nullptr);
    EXPECT_TRUE(*selectable);
    const String* text = written.GetKeyValue<String>(Symbol("Text String"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, String("Dialog Choice"));
    const auto* font = written.GetKeyValue<Handle<Font>>(Symbol("Text Font"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(*font == Handle<Font>::HandleFromName(Symbol("Comic Sans MS_12.font")));
    const PropertySet::ParentList& parents = written.GetParentList();
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_TRUE(parents.front().mhParent == Handle<PropertySet>::HandleFromName(Symbol("module_selectable.prop")));
    EXPECT_TRUE(parents.back().mhParent == Handle<PropertySet>::HandleFromName(Symbol("module_text.prop")));
    EXPECT_FALSE(RegisterDialogUIModules(Ptr<ResourceConcreteLocation>()));
}
} // namespace
