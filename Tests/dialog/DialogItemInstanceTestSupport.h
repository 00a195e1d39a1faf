#pragma once

// A resource with items whose exchanges can be opened and closed (each exchange's rule asks for the
// logic key "open_<uid>"), the dialog UI tests' script state whose trace also records the item and
// exchange events and the items' scripts, and a clean runtime state per test.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "DialogUITestSupport.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogUI.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/Rules.h"

class DialogItemInstanceFixture : public DialogUIScriptFixture
{
protected:
    void SetUp() override
    {
        DialogUIScriptFixture::SetUp();
        Run("function ItemTraceEvent(name)\n"
            "  return function(id) dialogUITrace = dialogUITrace .. name .. id .. ';' end\n"
            "end\n"
            "ItemBegin = ItemTraceEvent('IB') ItemEnd = ItemTraceEvent('IE')\n"
            "ExchangeBegin = ItemTraceEvent('EB') ExchangeEnd = ItemTraceEvent('EE')\n"
            "ExchangeRepeated = ItemTraceEvent('R')");
        DialogUI& ui = DialogUI::Get();
        ui.SetItemBeginCallback(String("ItemBegin"));
        ui.SetItemEndCallback(String("ItemEnd"));
        ui.SetExchangeBeginCallback(String("ExchangeBegin"));
        ui.SetExchangeEndCallback(String("ExchangeEnd"));
        DialogManager::Get().SetExchangeRepeatedCallback(String("ExchangeRepeated"));
        // Switches other tests may have left on.
        DialogManager::Get().ClearBehaviorFlags();
        ClearDialogRuntimeState();
        // The defaults an item's state falls back on (the tools make them; the game may not).
        CreateDefaultDialogElementProps();

        mpResource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        ASSERT_NE(mpResource, nullptr);
        static int sResourceCount = 0;
        const std::string name = "item_instance_test_" + std::to_string(++sResourceCount) + ".dlg";
        mhResource = Handle<DialogResource>(ObjCacheMgr::Get()
                                                ->AddObject(ResourceAddress(Symbol(name.c_str())), mpResource,
                                                            GetMetaClassDescription<DialogResource>())
                                                .GetHandleObjectInfo());
    }

    void TearDown() override
    {
        DialogUI::Get().ClearTimedTexts();
        DialogManager::Get().SetExchangeRepeatedCallback(String());
        DialogManager::Get().ClearBehaviorFlags();
        DialogManager::Get().Update();
        ClearDialogRuntimeState();
        DialogUIScriptFixture::TearDown();
    }

    // A script that appends the word to the trace.
    static String TraceScript(const char* word)
    {
        return String(("dialogUITrace = dialogUITrace .. '" + std::string(word) + ";'").c_str());
    }

    // A solo item with the playback mode and `count` open exchanges.
    DialogItem* MakeItem(int32_t mode, int32_t count)
    {
        DialogItem* item = mpResource->CreateSoloItem();
        item->mUID = NextUID();
        item->mPlaybackMode.mVal = mode;
        for (int32_t i = 0; i < count; ++i)
        {
            DialogExchange* exchange = item->AddExchange();
            exchange->mUID = NextUID();
            LogicGroup::LogicItem condition{String("Game Logic")};
            condition.SetKeyValue(OpenKey(exchange), true);
            Rule* rule = exchange->GetRule();
            rule->mConditions.mItems.emplace(String("Game Logic"), condition);
            rule->SetGameLogicProps(LogicProps());
            SetOpen(exchange, true);
        }
        return item;
    }

    // Unique ids name the items' runtime states and the exchanges' logic keys.
    static uint32_t NextUID()
    {
        static uint32_t sUID = 5000;
        return ++sUID;
    }

    static Symbol OpenKey(const DialogExchange* exchange)
    {
        return Symbol(("open_" + std::to_string(exchange->mUID)).c_str());
    }
    // The logic values the exchanges' rules read.
    static Handle<PropertySet> LogicProps()
    {
        return GetOrCreateCachePropertySet(Symbol("item_instance_test_logic.prop"));
    }
    static void SetOpen(const DialogExchange* exchange, bool open)
    {
        LogicProps().GetObject()->SetKeyValue(OpenKey(exchange), open);
    }
    // Opens the exchanges at the indices given and closes the others.
    static void OpenOnly(const DialogItem* item, const std::set<int32_t>& open)
    {
        for (int32_t i = 0; i < item->mExchanges.GetSize(); ++i)
            SetOpen(item->GetExchange(i), open.count(i) > 0);
    }

    DialogResource* mpResource = nullptr;
    Handle<DialogResource> mhResource;
};
