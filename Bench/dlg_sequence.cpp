// A sequence node's visit with its state save beside a hand-written visit doing the same work: 50
// shuffled elements of one use each, looping. The engine makes the node's instance on a context,
// which loads the six state keys and the element order, plays one element (drawing a new shuffle
// from the engine's generator when the order runs out) and writes the six keys back. The
// hand-written visit keeps the order in a plain array, reads and writes the same six keys in a
// PropertySet and draws from the same generator.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dlg/DlgContainers.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeInstanceSequence.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettings.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManagerState.h"

namespace
{
constexpr int32_t kDlgSequenceBenchElements = 50;

DlgObjID DlgSequenceBenchID(const std::string& name)
{
    return DlgObjID(Symbol(("dlg_sequence_bench:" + name).c_str()));
}

struct DlgSequenceBench
{
    DlgSequenceBench()
    {
        StartUpToDlg();
        EnableDlgSystem(true);
        DlgManager::Create();
        Dlg* dialog = new (std::nothrow) Dlg();
        dialog->mName = "dlg_sequence_bench.dlog";
        mNode = new (std::nothrow) DlgNodeSequence();
        mNode->mDlgObjID = DlgSequenceBenchID("sequence");
        mNode->mPlaybackMode = DlgNodeSequence::eShuffle;
        mNode->mLifetimeMode = DlgNodeSequence::eLooping;
        for (int32_t i = 0; i < kDlgSequenceBenchElements; ++i)
        {
            auto* element = new (std::nothrow) DlgNodeSequence::Element();
            element->mDlgObjID = DlgSequenceBenchID("element" + std::to_string(i));
            mNode->mElements.AddChild(element);
        }
        dialog->AddNode(mNode);
        HandleBase added = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("dlg_sequence_bench.dlog")), dialog,
                                                         GetMetaClassDescription<Dlg>());
        mDialog = Handle<Dlg>(added.GetHandleObjectInfo());
        mContext = new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute, nullptr, &mState);
        for (int32_t number : {1, 2, 4, 5, 6, 7})
            mKeys.push_back(Symbol(("dlg_sequence_bench hand key " + std::to_string(number)).c_str()));
    }

    DlgNodeSequence* mNode = nullptr;
    Handle<Dlg> mDialog;
    PropertySet mState;
    Ptr<DlgContext> mContext;
    std::vector<Symbol> mKeys;
};

DlgSequenceBench& DlgSequenceBenchData()
{
    static DlgSequenceBench sBench;
    return sBench;
}

// One visit, kept out of line so that an instruction profile (callgrind) shows its whole cost
// under one name.
[[gnu::noinline]] DlgObjID DlgSequenceVisitEngineOnce(DlgSequenceBench& bench)
{
    Ptr<DlgNodeInstance> made(bench.mNode->CreateInstance(bench.mContext.Get(), Handle<Dlg>()));
    auto* instance = static_cast<DlgNodeInstanceSequence*>(made.Get());
    DlgObjID start;
    DlgObjID child;
    instance->ChooseNext(start, eDlgMode_Execute, child, false, true, nullptr);
    return child;
}

void BM_DlgSequenceVisit_Engine(benchmark::State& state)
{
    DlgSequenceBench& bench = DlgSequenceBenchData();
    GetScriptRandomGenerator().Seed(7, 0, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DlgSequenceVisitEngineOnce(bench));
}

// The same visit by hand: the six keys read, one element played, a fresh shuffle drawn when the
// order is used up (never starting with the element that ended the last), the six keys written.
void BM_DlgSequenceVisit_HandWritten(benchmark::State& state)
{
    DlgSequenceBench& bench = DlgSequenceBenchData();
    PropertySet props;
    std::vector<DlgObjID> ids;
    for (int32_t i = 0; i < kDlgSequenceBenchElements; ++i)
        ids.push_back(DlgSequenceBenchID("element" + std::to_string(i)));
    RandomGenerator& random = GetScriptRandomGenerator();
    random.Seed(7, 0, 0, 0);
    auto shuffle = [&](DCArray<DlgSequenceElemInstanceData>& order, DlgObjID& final) {
        std::vector<DlgObjID> middle = ids;
        order.ClearElements();
        bool avoid = !final.IsNull();
        while (!middle.empty())
        {
            const uint32_t index = random.Next() % static_cast<uint32_t>(middle.size());
            if (avoid && middle[index] == final)
                continue;
            order.Push(DlgSequenceElemInstanceData{middle[index], 1});
            middle.erase(middle.begin() + index);
            avoid = false;
        }
        final = order[order.GetSize() - 1].mElemID;
    };
    DCArray<DlgSequenceElemInstanceData> order;
    DlgObjID final;
    shuffle(order, final);
    int32_t cursor = 0;
    int32_t cycles = 0;
    int32_t uses = 0;
    for (auto _ : state)
    {
        if (const int32_t* saved = props.GetKeyValue<int32_t>(bench.mKeys[0]))
            cycles = *saved;
        if (const int32_t* saved = props.GetKeyValue<int32_t>(bench.mKeys[1]))
            cursor = *saved;
        const auto* saved = props.GetKeyValue<DCArray<DlgSequenceElemInstanceData>>(bench.mKeys[4]);
        if (saved != nullptr)
            order = *saved;
        benchmark::DoNotOptimize(order[cursor].mElemID);
        order[cursor].miCurNumUsesRemaining = 0;
        ++uses;
        if (++cursor == order.GetSize())
        {
            ++cycles;
            shuffle(order, final);
            cursor = 0;
            uses = 0;
        }
        props.SetKeyValue(bench.mKeys[0], cycles);
        props.SetKeyValue(bench.mKeys[1], cursor);
        props.SetKeyValue(bench.mKeys[2], false);
        props.SetKeyValue(bench.mKeys[3], final);
        props.SetKeyValue(bench.mKeys[4], order);
        props.SetKeyValue(bench.mKeys[5], uses);
    }
}
} // namespace

BENCHMARK(BM_DlgSequenceVisit_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgSequenceVisit_HandWritten)->Unit(benchmark::kMicrosecond);
