// A solo item whose exchange has no chore, run by the dialog manager: its lines reach a timed text,
// a request to advance the line reaches the line's subtitle, and the last line's end makes the item
// done through the manager, which then ends the instance.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TimedTextTestSupport.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogLine.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "language/Subtitle.h"
#include "resources/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace
{
std::vector<std::pair<std::string, int32_t>> gItemTextEvents;

template <int kEvent>
void RecordItemTextEvent(int32_t id)
{
    static const char* const kNames[] = {"ItemBegin", "ItemEnd", "ExchangeBegin", "ExchangeEnd"};
    gItemTextEvents.emplace_back(kNames[kEvent], id);
}

class ItemTimedTextTest : public TimedTextFixture
{
protected:
    void SetUp() override
    {
        TimedTextFixture::SetUp();
        DialogManager::InstallTimedTextHandler();
        gItemTextEvents.clear();
        DialogUI& ui = DialogUI::Get();
        ui.GetCallbacks(DialogUI::eItemBegin).AddCallback(new FunctionImpl<int32_t>(&RecordItemTextEvent<0>));
        ui.GetCallbacks(DialogUI::eItemEnd).AddCallback(new FunctionImpl<int32_t>(&RecordItemTextEvent<1>));
        ui.GetCallbacks(DialogUI::eExchangeBegin).AddCallback(new FunctionImpl<int32_t>(&RecordItemTextEvent<2>));
        ui.GetCallbacks(DialogUI::eExchangeEnd).AddCallback(new FunctionImpl<int32_t>(&RecordItemTextEvent<3>));
    }
    void TearDown() override
    {
        DialogManager::Get().Clear();
        for (int32_t event = 0; event < DialogUI::kEventCount; ++event)
            DialogUI::Get().GetCallbacks(static_cast<DialogUI::Event>(event)).Clear();
        DialogManager::ClearRuntimeState();
        TimedTextFixture::TearDown();
    }

public:
    // Runs the solo item "Aside" of one exchange speaking the lines; its instance id.
    int32_t RunAside(std::initializer_list<int32_t> lineIDs)
    {
        auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        DialogItem* aside = resource->CreateSoloItem();
        aside->mUID = 7100;
        aside->mName = String("Aside");
        DialogExchange* exchange = aside->AddExchange();
        for (int32_t id : lineIDs)
        {
            // As a loaded resource's lines are: refreshed from the current database.
            LanguageResourceProxy& proxy = exchange->AddLine()->mLangResProxy;
            proxy.mLangID = id;
            proxy.Refresh();
        }
        static int sResourceCount = 0;
        const std::string name = "item_timed_text_" + std::to_string(++sResourceCount) + ".dlg";
        resource->mResourceName = String(name.c_str());
        const Handle<DialogResource> handle(
            ObjCacheMgr::Get()
                ->AddObject(ResourceAddress(Symbol(name.c_str())), resource, GetMetaClassDescription<DialogResource>())
                .GetHandleObjectInfo());
        const int32_t id = DialogManager::Get().RunDialog(handle, String("Aside"), String());
        DialogManager::Get().Update();
        return id;
    }

protected:
    // One frame of 0.1 s: controllers, then the timed texts, then the dialog manager.
    static void Frame()
    {
        PlaybackController::UpdateAll(0.1f, 0.1f);
        for (TimedText* timedText : std::vector<TimedText*>(DialogUI::Get().GetTimedTexts()))
            timedText->Update();
        DialogManager::Get().Update();
        DialogUI::Get().Update();
    }

    using Events = std::vector<std::pair<std::string, int32_t>>;
};

TEST_F(ItemTimedTextTest, TheLastLineEndsTheItemThroughTheManagerAndTheInstanceEnds)
{
    const int32_t id = RunAside({kTwentyBytes, kActionActor, kTenBytes});
    EXPECT_EQ(gItemTextEvents, (Events{{"ItemBegin", id}, {"ExchangeBegin", id}}));
    TimedText* timedText = DialogUI::Get().FindTimedText(id);
    ASSERT_NE(timedText, nullptr);
    // The action actor's line is left out.
    EXPECT_EQ(timedText->GetNumLines(), 2);

    int32_t frames = 0;
    while (gItemTextEvents.size() == 2 && frames < 100)
    {
        Frame();
        ++frames;
    }
    // 1.5 s and 1.0 s of lines, each noticed a frame or two after its controller ended.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 30);
    // The exchange ends with the text; the item exits in the same manager update, which ends a
    // solo item's instance; the next update deletes it.
    EXPECT_EQ(gItemTextEvents,
              (Events{{"ItemBegin", id}, {"ExchangeBegin", id}, {"ExchangeEnd", id}, {"ItemEnd", id}}));
    Frame();
    EXPECT_EQ(DialogManager::Get().GetDialogInstance(id), nullptr);
    EXPECT_EQ(DialogUI::Get().FindTimedText(id), nullptr);
}

TEST_F(ItemTimedTextTest, ARequestToAdvanceTheLineReachesTheLinesSubtitle)
{
    const int32_t id = RunAside({kTwentyBytes, kTenBytes});
    Frame();
    TimedText* timedText = DialogUI::Get().FindTimedText(id);
    ASSERT_NE(timedText, nullptr);
    ASSERT_NE(timedText->GetSubtitle(), nullptr);
    EXPECT_FALSE(timedText->GetSubtitle()->mbAdvanceRequested);
    DialogManager::Get().AdvanceCurrentLine(id);
    DialogManager::Get().Update();
    EXPECT_TRUE(timedText->GetSubtitle()->mbAdvanceRequested);
    EXPECT_FALSE(DialogManager::Get().GetDialogInstance(id)->GetCurrentItemInstance()->IsAdvanceLineRequested());
}

// With timed texts in chore mode (never switched off, so in a process of its own) the item names
// itself on the console when it hands its exchange over.
bool ItemReportsItsTimedTextInChoreMode(ItemTimedTextTest& test,
                                        int32_t (ItemTimedTextTest::*run)(std::initializer_list<int32_t>))
{
    TimedText::UseCreateChores();
    ConsoleCapture console;
    const int32_t id = (test.*run)({kTwentyBytes});
    TimedText* timedText = DialogUI::Get().FindTimedText(id);
    bool reported = false;
    for (const ConsoleCapture::Line& line : console.Lines())
        reported = reported || (line.category.empty() && line.text.find("Aside") != std::string::npos &&
                                line.text.find("item_timed_text_") != std::string::npos);
    return timedText != nullptr && timedText->GetController() && reported;
}

TEST_F(ItemTimedTextTest, InChoreModeTheItemNamesItselfOnTheConsole)
{
    EXPECT_EXIT(std::exit(ItemReportsItsTimedTextInChoreMode(*this, &ItemTimedTextTest::RunAside) ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}
} // namespace
