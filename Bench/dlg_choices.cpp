// Dialog chore nodes and choices beside hand-written equivalents.
//
// DlgChoreNodeStart: a chore node's first step (its instance made in a played run, the chore of 4
// agents started with the 0.25 s fade-in its flag asks for, the crossfade track looked for), then
// the node stopped. The alternative calls Chore::CreateInstance, FadeIn (0.25) on a new controller
// directly and stops it the same way.
//
// DlgChoiceOffer: a Choices node of 4 or 10 visible choices (each with an input condition, a
// visibility script and a chain of 3 Markers) entered in a played run, its offer made (look-ahead
// evaluations, choice instances, the run's choice set) and withdrawn. The alternative does the
// same work per choice by hand: the same visibility script through the same cached chunk, the
// chain walked by id, the offer test on its first node, the presentation keys of its nodes merged
// into a PropertySet, the condition instances made, records kept in an std::vector; it leaves out
// the look-ahead evaluations the offer's rules ask for, so it is a floor. A third figure shows the
// floor of the engine's way: its two look-ahead evaluations per choice alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreFadeTime.h"
#include "chore/ChoreInst.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgConditionInstance.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeInstanceChoices.h"
#include "dlg/DlgObjectProps.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettings.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"
#include "support/E2EDialog.h"

namespace
{
constexpr int kDlgChoicesBenchAgents = 4;
constexpr int kDlgChoicesBenchChain = 3;

Handle<Dlg> AddDlgChoicesBenchDialog(const char* name)
{
    Dlg* dialog = new (std::nothrow) Dlg();
    dialog->mName = name;
    HandleBase added =
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), dialog, GetMetaClassDescription<Dlg>());
    return Handle<Dlg>(added.GetHandleObjectInfo());
}

// The dialog system on, a script state, a chore node playing a chore of 4 agents that asks for a
// fade-in, and Choices nodes of 4 and 10 choices.
struct DlgChoicesBench
{
    DlgChoicesBench()
    {
        StartUpToDlg();
        EnableDlgSystem(true);
        DlgManager::Create();
        BootScripting(false, false);
        auto* chore = new Chore();
        chore->mName = "dlg_choices_bench.chore";
        chore->mLength = 4.0f;
        chore->mFlags.Set(Chore::eFlag_BackgroundFade);
        for (int a = 0; a < kDlgChoicesBenchAgents; ++a)
            chore->GetAgent(chore->AddAgent(String(("Agent" + std::to_string(a)).c_str())))->SetChoreAgentFlag(true);
        HandleBase added = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("dlg_choices_bench.chore")), chore,
                                                         GetMetaClassDescription<Chore>());
        mChore = Handle<Chore>(added.GetHandleObjectInfo());
        mChoreDialog = AddDlgChoicesBenchDialog("dlg_choices_bench_chore.dlog");
        mpChoreNode = E2EDialog::AddNode<DlgNodeChore>(*mChoreDialog.GetObject(), "chore", nullptr, nullptr);
        mpChoreNode->mChore = mChore;
        for (const int count : {4, 10})
        {
            const int slot = count == 4 ? 0 : 1;
            mChoicesDialogs[slot] =
                AddDlgChoicesBenchDialog(("dlg_choices_bench_" + std::to_string(count) + ".dlog").c_str());
            mChoices[slot] = MakeChoices(*mChoicesDialogs[slot].GetObject(), count);
        }
    }

    static DlgNodeChoices* MakeChoices(Dlg& dialog, int count)
    {
        const std::string prefix = "c" + std::to_string(count) + "_";
        auto* node = E2EDialog::AddNode<DlgNodeChoices>(dialog, (prefix + "choices").c_str(), nullptr, nullptr);
        for (int i = 0; i < count; ++i)
        {
            auto* choice = new (std::nothrow) DlgChoice();
            choice->mDlgObjID = E2EDialog::ID((prefix + "choice" + std::to_string(i)).c_str());
            choice->mParent = DlgNodeLink(node->mDlgObjID, eDlgChainContext_Unspecified);
            choice->AddCondition(new (std::nothrow) DlgConditionInput());
            choice->mVisCond.mScriptVisCond = "gDlgChoicesBenchHidden ~= true";
            node->mChoices.AddChild(choice);
            DlgNode* prev = nullptr;
            for (int k = 0; k < kDlgChoicesBenchChain; ++k)
                prev = E2EDialog::AddNode<DlgNodeMarker>(
                    dialog, (prefix + "marker" + std::to_string(i) + "_" + std::to_string(k)).c_str(), prev,
                    prev == nullptr ? choice : nullptr);
        }
        node->UpdateChildSetParents();
        return node;
    }

    Handle<Chore> mChore;
    Handle<Dlg> mChoreDialog;
    DlgNodeChore* mpChoreNode = nullptr;
    Handle<Dlg> mChoicesDialogs[2];
    DlgNodeChoices* mChoices[2] = {};
};

DlgChoicesBench& DlgChoicesBenchData()
{
    static DlgChoicesBench sBench;
    return sBench;
}

void BM_DlgChoreNodeStart_Engine(benchmark::State& state)
{
    DlgChoicesBench& bench = DlgChoicesBenchData();
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(bench.mChoreDialog, eDlgMode_Execute));
    for (auto _ : state)
    {
        Ptr<DlgNodeInstance> instance(bench.mpChoreNode->CreateInstance(run.Get(), Handle<Dlg>()));
        benchmark::DoNotOptimize(instance->Update());
        instance->Stop();
        instance = nullptr;
        PlaybackController::FlushDeleted();
    }
    DlgManager::Get()->ClearRuntimeState();
}

void BM_DlgChoreNodeStart_Direct(benchmark::State& state)
{
    Chore* chore = DlgChoicesBenchData().mChore.GetObject();
    for (auto _ : state)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        Ptr<ChoreInst> instance;
        chore->CreateInstance(instance, nullptr, 100, nullptr, controller);
        controller->FadeIn(GetDefaultChoreFadeTime(), 0);
        controller->Stop();
        controller->Kill();
        instance = nullptr;
        controller = nullptr;
        PlaybackController::FlushDeleted();
    }
}

// One offer made and withdrawn; out of line (as are the other sides' passes), so that an
// instruction profile names each side's whole cost.
[[gnu::noinline]] void DlgChoiceOfferEngineOnce(DlgNodeChoices* node, const Ptr<DlgContext>& run)
{
    Ptr<DlgNodeInstance> instance(node->CreateInstance(run.Get(), Handle<Dlg>()));
    benchmark::DoNotOptimize(instance->Update());
    instance = nullptr;
    ClearDlgChoices(run.Get());
}

void BM_DlgChoiceOffer_Engine(benchmark::State& state)
{
    const int slot = state.range(0) == 4 ? 0 : 1;
    DlgNodeChoices* node = DlgChoicesBenchData().mChoices[slot];
    const Handle<Dlg>& dialog = DlgChoicesBenchData().mChoicesDialogs[slot];
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(dialog, eDlgMode_Execute));
    for (auto _ : state)
        DlgChoiceOfferEngineOnce(node, run);
    DlgManager::Get()->ClearRuntimeState();
}

[[gnu::noinline]] void DlgChoiceOfferEvaluationsOnce(DlgNodeChoices* node, const Ptr<DlgContext>& run,
                                                     DlgExecutor& executor)
{
    for (int32_t i = 0; i < node->mChoices.GetNumChildren(); ++i)
    {
        DlgChild* choice = node->mChoices.GetChild(i);
        benchmark::DoNotOptimize(
            executor.EvaluateToNode(run, Handle<Dlg>(), DlgChoiceOfferCriteria(), choice->mLink.mDlgObjID, false));
        benchmark::DoNotOptimize(executor.EvaluateToNodeImpl(run, Handle<Dlg>(), DlgChoiceDisplayCriteria(),
                                                             node->mDlgObjID, choice->mDlgObjID, false));
    }
}

// The floor the offer's rules set: only its two look-ahead evaluations per choice (each a temporary
// dialog instance run inside the call), nothing offered.
void BM_DlgChoiceOffer_EvaluationsOnly(benchmark::State& state)
{
    const int slot = state.range(0) == 4 ? 0 : 1;
    DlgNodeChoices* node = DlgChoicesBenchData().mChoices[slot];
    const Handle<Dlg>& dialog = DlgChoicesBenchData().mChoicesDialogs[slot];
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(dialog, eDlgMode_Evaluate));
    DlgExecutor executor;
    for (auto _ : state)
        DlgChoiceOfferEvaluationsOnce(node, run, executor);
}

// bench goal: DlgChoiceOffer EvaluationsOnly <= 2 (floor)

// One offered choice by hand: a floor, as it evaluates each choice's visibility and offer test
// directly, leaving out the two look-ahead evaluations (each a temporary dialog instance run inside
// the call) that the offer's rules ask for.
// bench goal: DlgChoiceOffer HandWritten (floor)
struct DlgChoicesBenchRecord
{
    explicit DlgChoicesBenchRecord(DlgChoice* pChoice) : mConditions(pChoice) {}
    DlgConditionSetInstance mConditions;
    DlgObjID mChoiceID;
    PropertySet mDisplay;
};

void BM_DlgChoiceOffer_HandWritten(benchmark::State& state)
{
    const int slot = state.range(0) == 4 ? 0 : 1;
    DlgNodeChoices* node = DlgChoicesBenchData().mChoices[slot];
    const Handle<Dlg>& dialog = DlgChoicesBenchData().mChoicesDialogs[slot];
    Dlg& data = *dialog.GetObject();
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(dialog, eDlgMode_Execute));
    const DlgNodeCriteria& offer = DlgChoiceOfferCriteria();
    std::vector<std::unique_ptr<DlgChoicesBenchRecord>> records;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < node->mChoices.GetNumChildren(); ++i)
        {
            auto* choice = static_cast<DlgChoice*>(node->mChoices.GetChild(i));
            DlgVisibilityConditionsOwnerInstance visibility(&choice->mVisCond);
            if (!visibility.EvaluateVisibility(choice, run.Get()))
                continue;
            DlgNode* first = data.FindNode(choice->mLink.mDlgObjID);
            if (!offer.Test(first))
                continue;
            auto record = std::make_unique<DlgChoicesBenchRecord>(choice);
            record->mChoiceID = choice->mDlgObjID;
            for (DlgNode* step = first; step != nullptr; step = data.FindNode(step->mNext.mDlgObjID))
                if (step->mDlgObjectProps.HasGroup(DlgObjectProps::eUserProps))
                    if (PropertySet* props = step->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps))
                        record->mDisplay.ImportKeyValues(*props, true, false, Handle<PropertySet>(), true);
            records.push_back(std::move(record));
        }
        benchmark::DoNotOptimize(records.size());
        records.clear();
    }
}
} // namespace

BENCHMARK(BM_DlgChoreNodeStart_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgChoreNodeStart_Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgChoiceOffer_Engine)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgChoiceOffer_HandWritten)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgChoiceOffer_EvaluationsOnly)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);
