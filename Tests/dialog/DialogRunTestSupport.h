#pragma once

// What the tests of the running legacy dialogs share: a resource of their own in the object cache,
// played through the process's dialog manager (the instances find their owner there), every
// dialog UI event and end callback recorded in order, and a way to end the item a branch plays as
// its item instance would when its exchange ended.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/object/FunctionBase.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogDialogInstance.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogUI.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/Rules.h"

namespace DialogRunTest
{
using Events = std::vector<std::pair<std::string, int32_t>>;

inline Events& RecordedEvents()
{
    static Events sEvents;
    return sEvents;
}

inline const char* const kRunEventNames[DialogUI::kEventCount] = {
    "NewChoice", "DlgBegin", "DlgEnd",        "BranchBegin", "BranchEnd",
    "ItemBegin", "ItemEnd",  "ExchangeBegin", "ExchangeEnd",
};

// Whether the item and exchange events are recorded too (the branch tests leave them to the item
// instance's own tests).
inline bool& RecordItemEvents()
{
    static bool sRecord = false;
    return sRecord;
}

template <int kEvent>
void RecordRunEvent(int32_t id)
{
    if (kEvent >= DialogUI::eItemBegin && !RecordItemEvents())
        return;
    RecordedEvents().emplace_back(kRunEventNames[kEvent], id);
}

inline void RecordRunEnd(int32_t id)
{
    RecordedEvents().emplace_back("End", id);
}

template <int... kEvents>
void AddRunRecorders(std::integer_sequence<int, kEvents...>)
{
    (DialogUI::Get()
         .GetCallbacks(static_cast<DialogUI::Event>(kEvents))
         .AddCallback(new FunctionImpl<int32_t>(&RecordRunEvent<kEvents>)),
     ...);
}

// The item can never be shown: its rule is inactive (kept in a runtime set of its own).
inline void HideItem(DialogItem* item)
{
    static int sHiddenCount = 0;
    const std::string name = "run_test_hidden_" + std::to_string(++sHiddenCount) + ".prop";
    Rule* rule = item->GetRule();
    rule->mhRuleRuntimeProps = GetOrCreateCachePropertySet(Symbol(name.c_str()));
    rule->SetInactive();
    item->mFlags.Set(DialogBase::kFlag_HasRule);
}

// On any fixture base (the scenario tests need a language database under it).
template <class Base>
class DialogRunFixtureOn : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        RecordItemEvents() = false;
        RecordedEvents().clear();
        AddRunRecorders(std::make_integer_sequence<int, DialogUI::kEventCount>{});
        mpResource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        ASSERT_NE(mpResource, nullptr);
        static int sResourceCount = 0;
        const std::string name = mpResourceName != nullptr ? std::string(mpResourceName)
                                                           : "run_test_" + std::to_string(++sResourceCount) + ".dlg";
        mhResource = Handle<DialogResource>(ObjCacheMgr::Get()
                                                ->AddObject(ResourceAddress(Symbol(name.c_str())), mpResource,
                                                            GetMetaClassDescription<DialogResource>())
                                                .GetHandleObjectInfo());
    }

    void TearDown() override
    {
        DialogManager::Get().Clear();
        DialogManager::Get().ClearBehaviorFlags();
        // Exchanges without a chore left timed texts behind.
        DialogUI::Get().ClearTimedTexts();
        for (int32_t event = 0; event < DialogUI::kEventCount; ++event)
            DialogUI::Get().GetCallbacks(static_cast<DialogUI::Event>(event)).Clear();
        DialogManager::ClearRuntimeState();
        mhResource = Handle<DialogResource>();
        if (mpResourceName != nullptr)
            ObjCacheMgr::Get()->DropObjectByAddress(ResourceAddress(Symbol(mpResourceName)));
        Base::TearDown();
    }

    DialogDialog* AddDialog(const char* name)
    {
        DialogDialog* dialog = mpResource->CreateDialog();
        dialog->mName = String(name);
        return dialog;
    }

    static DialogBranch* AddBranch(DialogDialog* dialog, const char* name)
    {
        DialogBranch* branch = dialog->AddBranch();
        branch->mName = String(name);
        return branch;
    }

    static DialogItem* AddItem(DialogBranch* branch, DialogBranch::ItemList list, const char* name)
    {
        DialogItem* item = branch->AddListItem(list);
        item->mName = String(name);
        return item;
    }

    // Runs the dialog and records the end callbacks of its instance; the id.
    int32_t Run(const char* name, const char* branch = "")
    {
        const int32_t id = DialogManager::Get().RunDialog(mhResource, String(name), String(branch));
        if (DialogInstance* instance = DialogManager::Get().GetDialogInstance(id))
            instance->GetEndCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordRunEnd));
        return id;
    }

    static void Update() { DialogManager::Get().Update(); }

    static DialogInstance* Instance(int32_t id) { return DialogManager::Get().GetDialogInstance(id); }

    static DialogDialogInstance* CurrentDialog(int32_t id)
    {
        DialogInstance* instance = Instance(id);
        return instance != nullptr ? instance->GetCurrentDialogInstance() : nullptr;
    }

    static DialogBranchInstance* CurrentBranch(int32_t id)
    {
        DialogDialogInstance* dialog = CurrentDialog(id);
        return dialog != nullptr ? dialog->GetCurrentBranchInstance() : nullptr;
    }

    // The name of the item the current branch plays, or "" for none.
    static std::string PlayingItem(int32_t id)
    {
        DialogBranchInstance* branch = CurrentBranch(id);
        DialogItemInstance* item = branch != nullptr ? branch->GetCurrentItemInstance() : nullptr;
        return item != nullptr ? std::string(item->GetItem()->mName.c_str()) : std::string();
    }

    // The item the current branch plays has exited, as after its exchange, following its item's
    // branch link.
    static void EndPlayingItem(int32_t id)
    {
        DialogBranchInstance* branch = CurrentBranch(id);
        ASSERT_NE(branch, nullptr);
        DialogItemInstance* item = branch->GetCurrentItemInstance();
        ASSERT_NE(item, nullptr);
        item->mbExited = true;
        item->mExitBranchLink = item->GetItem()->mBranchLink;
    }

    static std::vector<std::string> ChoiceNames(int32_t id)
    {
        std::vector<std::string> names;
        DialogInstance* instance = Instance(id);
        for (int32_t i = 0; instance != nullptr && i < instance->GetNumChoices(); ++i)
            names.emplace_back(instance->GetChoiceName(i).c_str());
        return names;
    }

    static Events TakeEvents()
    {
        Events events = std::move(RecordedEvents());
        RecordedEvents().clear();
        return events;
    }

    // The resource's name in the object cache; a fresh one per test when null.
    const char* mpResourceName = nullptr;
    DialogResource* mpResource = nullptr;
    Handle<DialogResource> mhResource;
};

using DialogRunFixture = DialogRunFixtureOn<::testing::Test>;
} // namespace DialogRunTest
