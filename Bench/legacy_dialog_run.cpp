// The legacy dialogs running: a branch offering 10 choices whose items carry rules (each choice's
// visibility and display text asked through a short-lived item instance) beside a hand-written loop
// evaluating the same rules and runtime keys, and the floor of making and dropping those instances
// alone; the dialog manager's update over 100 running instances whose items wait on their
// exchanges' chores beside a std::map walk calling the same instance updates.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "chore/Chore.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogStartUp.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/Rules.h"

namespace
{
constexpr int32_t kBenchChoices = 10;
constexpr int32_t kBenchInstances = 100;
const Symbol kDoorKey("bench door open");

// A resource in the object cache under the name, built by the caller.
Handle<DialogResource> AddRunBenchResource(const char* name, DialogResource*& resource)
{
    resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
    return Handle<DialogResource>(
        ObjCacheMgr::Get()
            ->AddObject(ResourceAddress(Symbol(name)), resource, GetMetaClassDescription<DialogResource>())
            .GetHandleObjectInfo());
}

struct ChoiceBench
{
    ChoiceBench()
    {
        StartUpToDialog();
        DialogResource* resource = nullptr;
        mhResource = AddRunBenchResource("legacy_run_bench_choices.dlg", resource);
        DialogBranch* start = resource->CreateDialog()->GetStartBranch();
        const Handle<PropertySet> hLogic = GetOrCreateCachePropertySet(Symbol("legacy_run_bench_logic.prop"));
        hLogic.GetObject()->SetKeyValue<bool>(kDoorKey, true);
        for (int32_t i = 0; i < kBenchChoices; ++i)
        {
            DialogItem* item = start->AddItem();
            item->mUID = static_cast<uint32_t>(1000 + i);
            // A rule over the game's logic keys: "bench door open" must be true.
            Rule* rule = item->GetRule();
            LogicGroup::LogicItem* condition = rule->mConditions.FindItem(String("Game Logic"), true);
            condition->SetKeyValue<bool>(kDoorKey, true);
            rule->SetGameLogicProps(hLogic);
            item->mFlags.Set(DialogBase::kFlag_HasRule);
            DialogExchange* exchange = item->AddExchange();
            exchange->mUID = static_cast<uint32_t>(2000 + i);
            exchange->AddLine();
            item->mDispTextProxy.mCache.mText = String(("Choice " + std::to_string(i)).c_str());
            mItems.push_back(item);
        }
        // Each item's state made, as the first offer makes it: both sides then read the same
        // runtime keys whichever runs first.
        for (DialogItem* item : mItems)
            (void)DialogItemInstance(Ptr<DialogItem>(item), String(), -1, 0);
        mpBranch = new DialogBranchInstance(Ptr<DialogBranch>(start), String(), -1, -978);
        // Begun, its enter phase over: every entry offers the choices.
        mpBranch->mbBegun = true;
        mpBranch->mbItemsReset = true;
        mpBranch->mbEnterItemsDone = true;
    }
    Handle<DialogResource> mhResource;
    std::vector<DialogItem*> mItems;
    DialogBranchInstance* mpBranch = nullptr;
};

ChoiceBench& TheChoiceBench()
{
    static ChoiceBench sBench;
    return sBench;
}

// Whether every item's state is in the runtime set (an instance would make a missing one).
bool EveryChoiceHasState(const ChoiceBench& bench)
{
    PropertySet* runtime = DialogManager::GetRuntimeProps().GetObject();
    for (DialogItem* item : bench.mItems)
        if (runtime == nullptr || !runtime->ExistKey(item->GetUIDKey(), false))
            return false;
    return true;
}

// One offer: the branch is entered (its choices collected) and each choice's text asked for, one at
// a time, as a script does.
[[gnu::noinline]] void OfferChoicesWithEngine(DialogBranchInstance& branch)
{
    branch.Enter();
    for (int32_t i = 0; i < branch.GetNumChoices(); ++i)
        benchmark::DoNotOptimize(branch.GetChoiceDisplayText(i));
}

void BM_LegacyDialogOfferChoices_Engine(benchmark::State& state)
{
    ChoiceBench& bench = TheChoiceBench();
    for (auto _ : state)
        OfferChoicesWithEngine(*bench.mpBranch);
    if (bench.mpBranch->GetNumChoices() != kBenchChoices)
        state.SkipWithError("not every choice was offered");
}

// What the hand loop reads, made once.
struct HandLoopKeys
{
    Symbol mVisible{"dlg visible"};
    Symbol mExchange{"dlg current exchange index"};
    std::vector<Symbol> mNames;
};

// A choice the hand loop offers, with the exchange its text comes from.
struct HandOfferedChoice
{
    DialogItem* mpItem = nullptr;
    int32_t mExchange = 0;
};

// The same work by hand: each item's rule, its state's "dlg visible" and current exchange through
// the element defaults, and its display text.
[[gnu::noinline]] void OfferChoicesByHand(const ChoiceBench& bench, const HandLoopKeys& keys,
                                          std::vector<HandOfferedChoice>& offered)
{
    offered.clear();
    // Found on every offer, as the engine must: the set may have been made again meanwhile.
    PropertySet* runtime = DialogManager::GetRuntimeProps().GetObject();
    for (size_t i = 0; i < bench.mItems.size(); ++i)
    {
        DialogItem* item = bench.mItems[i];
        PropertySet* itemState = runtime != nullptr ? runtime->GetKeyValuePropertySet(keys.mNames[i], false) : nullptr;
        const bool* visible = itemState != nullptr ? itemState->GetKeyValue<bool>(keys.mVisible) : nullptr;
        const int32_t* current = itemState != nullptr ? itemState->GetKeyValue<int32_t>(keys.mExchange) : nullptr;
        const bool playable = current == nullptr || *current < item->mExchanges.mSize;
        if ((visible == nullptr || *visible) && playable && item->GetRule()->Evaluate())
            offered.push_back({item, current != nullptr ? *current : 0});
    }
    // A choice shows its current exchange's display text when that exchange has lines and the
    // text is not empty, else the item's own; each text is refreshed from the current language
    // database when asked for, so a choice shows the language selected at the time.
    for (const HandOfferedChoice& choice : offered)
    {
        const String* text = nullptr;
        if (DialogExchange* exchange = choice.mpItem->GetExchange(choice.mExchange))
            if (exchange->GetNumLines() > 0)
                if (const String& shown = exchange->mDispTextProxy.GetText(true); !shown.empty())
                    text = &shown;
        if (text == nullptr)
            text = &choice.mpItem->mDispTextProxy.GetText(true);
        benchmark::DoNotOptimize(String(*text));
    }
}

void BM_LegacyDialogOfferChoices_HandLoop(benchmark::State& state)
{
    ChoiceBench& bench = TheChoiceBench();
    HandLoopKeys keys;
    for (DialogItem* item : bench.mItems)
        keys.mNames.emplace_back(std::to_string(item->mUID).c_str());
    std::vector<HandOfferedChoice> offered;
    for (auto _ : state)
        OfferChoicesByHand(bench, keys, offered);
    if (static_cast<int32_t>(offered.size()) != kBenchChoices)
        state.SkipWithError("not every choice was offered");
    if (!EveryChoiceHasState(bench))
        state.SkipWithError("a choice's state was missing");
}

// What the rules of an offer ask for by themselves: a short-lived item instance per choice for its
// visibility, and another per offered choice for its text, each made (its name and its state
// found) and dropped, with no query.
[[gnu::noinline]] void MakeAndDropChoiceInstances(const ChoiceBench& bench)
{
    for (int32_t pass = 0; pass < 2; ++pass)
        for (DialogItem* item : bench.mItems)
        {
            DialogItemInstance temporary(Ptr<DialogItem>(item), String(), -1,
                                         -978 + DialogItemInstance::kBranchItemPriorityStep);
            benchmark::DoNotOptimize(temporary.mNameKey);
        }
}

void BM_LegacyDialogOfferChoices_TemporaryInstancesFloor(benchmark::State& state)
{
    ChoiceBench& bench = TheChoiceBench();
    for (auto _ : state)
        MakeAndDropChoiceInstances(bench);
    if (!EveryChoiceHasState(bench))
        state.SkipWithError("a choice's state went");
}

struct UpdateBench
{
    UpdateBench()
    {
        StartUpToDialog();
        DialogResource* resource = nullptr;
        mhResource = AddRunBenchResource("legacy_run_bench_update.dlg", resource);
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->SetLength(1000.0f);
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("legacy_run_bench.chore")), chore,
                                                          GetMetaClassDescription<Chore>());
        Handle<Chore> hChore(record.GetHandleObjectInfo());
        for (int32_t i = 0; i < kBenchInstances; ++i)
        {
            DialogItem* item = resource->CreateSoloItem();
            item->mName = String(("Waiting" + std::to_string(i)).c_str());
            item->mUID = static_cast<uint32_t>(3000 + i);
            DialogExchange* exchange = item->AddExchange();
            exchange->mUID = static_cast<uint32_t>(4000 + i);
            *exchange->GetChoreHandle() = hChore;
            const int32_t id = DialogManager::Get().RunDialog(mhResource, item->mName, String());
            mInstances[id] = nullptr;
        }
        DialogManager::Get().Update();
        for (auto& [id, instance] : mInstances)
            instance = DialogManager::Get().GetDialogInstance(id);
    }
    Handle<DialogResource> mhResource;
    std::map<int32_t, DialogInstance*> mInstances;
};

UpdateBench& TheUpdateBench()
{
    static UpdateBench sBench;
    return sBench;
}

bool AllWaiting(const UpdateBench& bench)
{
    for (const auto& [id, instance] : bench.mInstances)
        if (instance == nullptr || instance->IsStopped() || instance->GetSoloItemInstance() == nullptr ||
            !instance->GetSoloItemInstance()->GetController())
            return false;
    return true;
}

void BM_LegacyDialogManagerUpdate_Engine(benchmark::State& state)
{
    UpdateBench& bench = TheUpdateBench();
    for (auto _ : state)
        DialogManager::Get().Update();
    if (!AllWaiting(bench))
        state.SkipWithError("an instance stopped waiting on its chore");
}

void BM_LegacyDialogManagerUpdate_StdMap(benchmark::State& state)
{
    UpdateBench& bench = TheUpdateBench();
    std::vector<DialogInstance*> stopped;
    for (auto _ : state)
    {
        stopped.clear();
        for (auto& [id, instance] : bench.mInstances)
        {
            instance->Update();
            if (instance->IsStopped())
                stopped.push_back(instance);
        }
        benchmark::DoNotOptimize(stopped.data());
    }
    if (!AllWaiting(bench))
        state.SkipWithError("an instance stopped waiting on its chore");
}
} // namespace

BENCHMARK(BM_LegacyDialogOfferChoices_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogOfferChoices_HandLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogOfferChoices_TemporaryInstancesFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogManagerUpdate_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogManagerUpdate_StdMap)->Unit(benchmark::kMicrosecond);
