// The dialog run time beside hand-written loops doing the same work: the manager's pass over 100
// and 1,000 runs waiting on a time condition beside a loop over plain records (a run, its node,
// its condition, ElapsedSecondsSince and an empty request list each) and beside the least state a
// pass must read and write per run, in records of the engine's sizes; a node callback beside
// lua_getglobal, four pushes and lua_pcall; a cached visibility script beside an
// std::unordered_map<std::string, int> lookup, lua_rawgeti and lua_pcall, and beside compiling the
// text at every evaluation; a chain of 200 instant nodes beside a walk of the same links with a
// pooled record per node and visits counted in an std::map.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchScale.h"
#include "DlgBenchSupport.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgConditionInstance.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgNodeInstanceFlow.h"
#include "dlg/DlgRequestList.h"
#include "dlg/DlgScriptChunks.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettings.h"
#include "lua.hpp"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"

namespace
{
DlgObjID DlgRunBenchID(const char* name, size_t index)
{
    return DlgObjID(Symbol((std::string("dlg_run_bench:") + name + std::to_string(index)).c_str()));
}

template <class T>
T* AddDlgRunBenchNode(Dlg& dialog, const char* kind, size_t index, DlgNode* prev)
{
    T* node = new (std::nothrow) T();
    node->mDlgObjID = DlgRunBenchID(kind, index);
    node->mName = Symbol((std::string(kind) + std::to_string(index)).c_str());
    if (prev != nullptr)
    {
        node->mPrev.mDlgObjID = prev->mDlgObjID;
        prev->mNext.mDlgObjID = node->mDlgObjID;
    }
    dialog.AddNode(node);
    return node;
}

// The engine with the dialog system on, a script state, and two dialogs in the object cache:
// Start -> Wait (time, never over) and a chain of 200 Markers.
struct DlgRunBench
{
    static constexpr size_t kChainLength = 200;

    DlgRunBench()
    {
        StartUpToDlg();
        EnableDlgSystem(true);
        DlgManager::Create();
        BootScripting(false, false);
        mWaiting = AddDialog("dlg_run_bench_wait.dlog");
        DlgNode* start = AddDlgRunBenchNode<DlgNodeStart>(*mWaiting.GetObject(), "start", 0, nullptr);
        DlgNodeWait* wait = AddDlgRunBenchNode<DlgNodeWait>(*mWaiting.GetObject(), "wait", 0, start);
        DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
        time->mSeconds = 1.0e9f;
        wait->AddCondition(time);
        mChain = AddDialog("dlg_run_bench_chain.dlog");
        DlgNode* prev = nullptr;
        for (size_t i = 0; i < kChainLength; ++i)
            prev = AddDlgRunBenchNode<DlgNodeMarker>(*mChain.GetObject(), "marker", i, prev);
        L = GetLuaState();
        luaL_dostring(L, "function DlgRunBenchCallback(d, id, instance, count) end");
    }

    static Handle<Dlg> AddDialog(const char* name)
    {
        Dlg* dialog = new (std::nothrow) Dlg();
        dialog->mName = name;
        HandleBase added =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), dialog, GetMetaClassDescription<Dlg>());
        return Handle<Dlg>(added.GetHandleObjectInfo());
    }

    int32_t Start(const Handle<Dlg>& dialog, const DlgObjID& node)
    {
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(dialog, eDlgMode_Execute));
        return DlgManager::Get()->StartInstance(context, node, false);
    }

    Handle<Dlg> mWaiting;
    Handle<Dlg> mChain;
    lua_State* L = nullptr;
};

DlgRunBench& DlgRunBenchData()
{
    static DlgRunBench sBench;
    return sBench;
}

// One pass of each side, kept out of line so that an instruction profile of the benchmark tells
// the timed passes from the first one (which enters every run's wait node).
[[gnu::noinline]] void DlgRunPassEngineOnce(DlgManager* manager)
{
    manager->Update();
}

void BM_DlgRunPass_Engine(benchmark::State& state)
{
    DlgRunBench& bench = DlgRunBenchData();
    DlgManager* manager = DlgManager::Get();
    for (int64_t i = 0; i < state.range(0); ++i)
        bench.Start(bench.mWaiting, DlgRunBenchID("start", 0));
    manager->Update();
    for (auto _ : state)
        DlgRunPassEngineOnce(manager);
    manager->StopAll();
}

// What a pass does per waiting run, in plain records: the run, its node instance and its time
// condition, the elapsed time, and a look at an empty request list.
struct DlgRunBenchCondition
{
    uint64_t mLastStamp = 0;
    float mAccumulated = 0.0f;
    float mSeconds = 1.0e9f;
};
struct DlgRunBenchNode
{
    int32_t mState = 2;
    DlgRunBenchCondition mCondition;
};
struct DlgRunBenchRun
{
    bool mbPaused = false;
    DlgRunBenchNode* mpNode = nullptr;
    std::vector<int32_t> mRequests;
};

[[gnu::noinline]] void DlgRunPassHandWrittenOnce(std::vector<DlgRunBenchRun>& runs)
{
    for (DlgRunBenchRun& run : runs)
    {
        if (run.mbPaused)
            continue;
        DlgRunBenchCondition& condition = run.mpNode->mCondition;
        condition.mAccumulated += static_cast<float>(ElapsedSecondsSince(condition.mLastStamp));
        condition.mLastStamp = GetPerformanceCounter();
        if (condition.mAccumulated >= condition.mSeconds)
            run.mpNode->mState = 3;
        benchmark::DoNotOptimize(run.mRequests.empty());
    }
}

void BM_DlgRunPass_HandWritten(benchmark::State& state)
{
    std::vector<DlgRunBenchNode> nodes(static_cast<size_t>(state.range(0)));
    std::vector<DlgRunBenchRun> runs(nodes.size());
    for (size_t i = 0; i < runs.size(); ++i)
    {
        runs[i].mpNode = &nodes[i];
        nodes[i].mCondition.mLastStamp = GetPerformanceCounter();
    }
    for (auto _ : state)
        DlgRunPassHandWrittenOnce(runs);
}

// The least a pass must do for each run waiting on a time condition, as a bare loop over records of
// the engine's own sizes, each its own heap block, made run by run in the order a run makes them:
// the run, its run property set, that set's key table and its two choice-set keys with their sets,
// the run's request list, the waiting node's instance, its condition list and its time condition.
// Every field a pass reads sits at the front of its record, so the loop touches no line the steps
// do not need. What the loop still touches per run is what memory alone costs as the runs grow.
struct DlgRunFloorKeyEntry
{
    uint64_t mCrc = 0;
    void* mpRecord = nullptr;
};
template <size_t Size>
struct DlgRunFloorPadding
{
    unsigned char mBytes[Size];
};
struct DlgRunFloorChoiceSetFields
{
    size_t mKeyCount = 0;
};
struct DlgRunFloorChoiceSet : DlgRunFloorChoiceSetFields,
                              DlgRunFloorPadding<sizeof(PropertySet) - sizeof(DlgRunFloorChoiceSetFields)>
{
};
struct DlgRunFloorKeyFields
{
    DlgRunFloorChoiceSet* mpValue = nullptr;
};
struct DlgRunFloorKey : DlgRunFloorKeyFields,
                        DlgRunFloorPadding<sizeof(PropertySet::KeyInfo) - sizeof(DlgRunFloorKeyFields)>
{
};
struct DlgRunFloorPropsFields
{
    DlgRunFloorKeyEntry* mpKeys = nullptr;
    size_t mKeyCount = 0;
};
struct DlgRunFloorProps : DlgRunFloorPropsFields,
                          DlgRunFloorPadding<sizeof(PropertySet) - sizeof(DlgRunFloorPropsFields)>
{
};
struct DlgRunFloorRequestsFields
{
    int32_t mCount = 0;
};
struct DlgRunFloorRequests : DlgRunFloorRequestsFields,
                             DlgRunFloorPadding<sizeof(DlgRequestList) - sizeof(DlgRunFloorRequestsFields)>
{
};
struct DlgRunFloorTimeFields
{
    uint64_t mLastStamp = 0;
    float mAccumulated = 0.0f;
    bool mbActive = true;
    bool mbPaused = false;
};
struct DlgRunFloorTime : DlgRunFloorTimeFields,
                         DlgRunFloorPadding<sizeof(DlgConditionInstanceTime) - sizeof(DlgRunFloorTimeFields)>
{
};
struct DlgRunFloorNodeFields
{
    int32_t mState = eDlgNodeState_Running;
    DlgRunFloorTime** mpConditions = nullptr;
    int32_t mConditionCount = 0;
};
struct DlgRunFloorNode : DlgRunFloorNodeFields,
                         DlgRunFloorPadding<sizeof(DlgNodeInstanceWait) - sizeof(DlgRunFloorNodeFields)>
{
};
struct DlgRunFloorRunFields
{
    DlgRunFloorProps* mpProps = nullptr;
    DlgRunFloorRequests* mpRequests = nullptr;
    DlgRunFloorNode* mpNode = nullptr;
    bool mbVisited = true;
};
struct DlgRunFloorRun : DlgRunFloorRunFields, DlgRunFloorPadding<sizeof(DlgInstance) - sizeof(DlgRunFloorRunFields)>
{
};

// A key of a run property set, by a search of its key table (null when absent).
void* FindDlgRunFloorKey(const DlgRunFloorProps& props, const Symbol& key)
{
    for (size_t i = 0; i < props.mKeyCount; ++i)
        if (props.mpKeys[i].mCrc == key.GetCRC())
            return props.mpKeys[i].mpRecord;
    return nullptr;
}

[[gnu::noinline]] void DlgRunPassFloorOnce(const std::vector<DlgRunFloorRun*>& runs, float seconds)
{
    // Choices first, for every run (paused ones too): a run's offered choices live in two sets kept
    // under its run property set, the active and the pending one; both are looked up, and a run
    // whose active set is empty has nothing to take.
    for (DlgRunFloorRun* run : runs)
    {
        auto* active = static_cast<DlgRunFloorKey*>(FindDlgRunFloorKey(*run->mpProps, DlgChoiceKeys::kActive));
        auto* pending = static_cast<DlgRunFloorKey*>(FindDlgRunFloorKey(*run->mpProps, DlgChoiceKeys::kPending));
        if (active != nullptr && pending != nullptr)
            benchmark::DoNotOptimize(active->mpValue->mKeyCount + pending->mpValue->mKeyCount);
    }
    // Then the advance of each run in start order.
    const float timeScale = FrameTimer::GetTimeScale();
    for (DlgRunFloorRun* run : runs)
    {
        // A run is skipped while its run property set holds "paused" (a lookup that misses here).
        if (FindDlgRunFloorKey(*run->mpProps, DlgRunKeys::kIsPaused) != nullptr)
            continue;
        // The current node runs its step: a waiting node, already entered and visited, tests its
        // conditions, each of which reads the clock and adds the scaled time since it last looked.
        DlgRunFloorNode& node = *run->mpNode;
        benchmark::DoNotOptimize(run->mbVisited);
        bool allMet = true;
        for (int32_t c = 0; c < node.mConditionCount && allMet; ++c)
        {
            DlgRunFloorTime& time = *node.mpConditions[c];
            if (!time.mbActive || time.mbPaused)
            {
                allMet = false;
                break;
            }
            const uint64_t now = GetPerformanceCounter();
            time.mAccumulated +=
                static_cast<float>(static_cast<double>(now - time.mLastStamp) * GetSecondsPerCycle()) * timeScale;
            time.mLastStamp = now;
            allMet = time.mAccumulated >= seconds;
        }
        if (allMet)
            node.mState = eDlgNodeState_Finished;
        // A node still running gives the frame back; the run's request list is asked for its head.
        benchmark::DoNotOptimize(run->mpRequests->mCount);
    }
}

void BM_DlgRunPass_RequiredStateFloor(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<DlgRunFloorRun*> runs;
    for (size_t i = 0; i < count; ++i)
    {
        auto* run = new DlgRunFloorRun();
        run->mpProps = new DlgRunFloorProps();
        run->mpProps->mpKeys = new DlgRunFloorKeyEntry[2];
        run->mpProps->mKeyCount = 2;
        const Symbol keys[2] = {DlgChoiceKeys::kActive, DlgChoiceKeys::kPending};
        for (size_t k = 0; k < 2; ++k)
        {
            auto* key = new DlgRunFloorKey();
            key->mpValue = new DlgRunFloorChoiceSet();
            run->mpProps->mpKeys[k] = DlgRunFloorKeyEntry{keys[k].GetCRC(), key};
        }
        run->mpRequests = new DlgRunFloorRequests();
        run->mpNode = new DlgRunFloorNode();
        run->mpNode->mpConditions = new DlgRunFloorTime*[1];
        run->mpNode->mpConditions[0] = new DlgRunFloorTime();
        run->mpNode->mpConditions[0]->mLastStamp = GetPerformanceCounter();
        run->mpNode->mConditionCount = 1;
        runs.push_back(run);
    }
    for (auto _ : state)
        DlgRunPassFloorOnce(runs, 1.0e9f);
    for (DlgRunFloorRun* run : runs)
    {
        delete run->mpNode->mpConditions[0];
        delete[] run->mpNode->mpConditions;
        delete run->mpNode;
        delete run->mpRequests;
        for (size_t k = 0; k < 2; ++k)
        {
            auto* key = static_cast<DlgRunFloorKey*>(run->mpProps->mpKeys[k].mpRecord);
            delete key->mpValue;
            delete key;
        }
        delete[] run->mpProps->mpKeys;
        delete run->mpProps;
        delete run;
    }
}

void BM_DlgNodeCallback_Engine(benchmark::State& state)
{
    DlgRunBenchData();
    DlgSetCallbackNodeBegin(13, String("DlgRunBenchCallback"));
    const String name("dlg_run_bench_wait.dlog");
    const DlgObjID id = DlgRunBenchID("wait", 0);
    for (auto _ : state)
        FireDlgNodeCallback(true, 13, name, id, 1, 0);
    ClearDlgNodeCallbacks();
}

// The same call by hand: the global, the dialog's name, the id's text, the run and the count.
[[gnu::noinline]] void DlgNodeCallbackLuaApiOnce(lua_State* L, const DlgObjID& id)
{
    lua_getglobal(L, "DlgRunBenchCallback");
    lua_pushstring(L, "dlg_run_bench_wait.dlog");
    char idText[40];
    std::snprintf(idText, sizeof(idText), "dlg_id: %llu", static_cast<unsigned long long>(id.mID.mCrc64));
    lua_pushstring(L, idText);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 0);
    lua_pcall(L, 4, 0, 0);
}

void BM_DlgNodeCallback_LuaApi(benchmark::State& state)
{
    lua_State* L = DlgRunBenchData().L;
    const DlgObjID id = DlgRunBenchID("wait", 0);
    for (auto _ : state)
        DlgNodeCallbackLuaApiOnce(L, id);
}

const char* const kDlgRunBenchScript = "return gDlgRunBenchShown ~= false";

void BM_DlgVisibilityScript_Engine(benchmark::State& state)
{
    DlgRunBenchData();
    const String text(kDlgRunBenchScript);
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateDlgVisibilityScript(text));
}

void BM_DlgVisibilityScript_UnorderedMap(benchmark::State& state)
{
    lua_State* L = DlgRunBenchData().L;
    std::unordered_map<std::string, int> refs;
    luaL_loadstring(L, kDlgRunBenchScript);
    refs.emplace(kDlgRunBenchScript, luaL_ref(L, LUA_REGISTRYINDEX));
    const std::string text(kDlgRunBenchScript);
    for (auto _ : state)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, refs.find(text)->second);
        lua_pcall(L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, refs.begin()->second);
}

void BM_DlgVisibilityScript_CompileEachTime(benchmark::State& state)
{
    lua_State* L = DlgRunBenchData().L;
    for (auto _ : state)
    {
        luaL_loadbufferx(L, kDlgRunBenchScript, std::strlen(kDlgRunBenchScript), kDlgRunBenchScript, "t");
        lua_pcall(L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
}

// One pass of each side, kept out of line so that an instruction profile (callgrind) of the
// benchmark shows each side's whole cost under one name.
[[gnu::noinline]] void DlgInstantChainEngineOnce(DlgRunBench& bench)
{
    bench.Start(bench.mChain, DlgRunBenchID("marker", 0));
    DlgManager::Get()->Update();
}

void BM_DlgInstantChain_Engine(benchmark::State& state)
{
    DlgRunBench& bench = DlgRunBenchData();
    for (auto _ : state)
        DlgInstantChainEngineOnce(bench);
    DlgManager::Get()->ClearRuntimeState();
}

// The same walk by hand: each link resolved by id, a pooled record per node, visits counted.
struct DlgRunBenchRecord
{
    const DlgNode* mpNode = nullptr;
    int32_t mState = 1;
};

[[gnu::noinline]] size_t DlgInstantChainPooledWalkOnce(Dlg& chain, std::vector<DlgRunBenchRecord>& pool,
                                                       std::map<uint64_t, int>& visits)
{
    size_t used = 0;
    for (const DlgNode* node = chain.FindNode(DlgRunBenchID("marker", 0)); node != nullptr;
         node = chain.FindNode(node->mNext.mDlgObjID))
    {
        DlgRunBenchRecord& record = pool[used++ % pool.size()];
        record.mpNode = node;
        record.mState = 3;
        ++visits[node->mDlgObjID.mID.mCrc64];
    }
    return used;
}

void BM_DlgInstantChain_PooledWalk(benchmark::State& state)
{
    DlgRunBench& bench = DlgRunBenchData();
    Dlg& chain = *bench.mChain.GetObject();
    std::vector<DlgRunBenchRecord> pool(DlgRunBench::kChainLength);
    std::map<uint64_t, int> visits;
    for (auto _ : state)
        benchmark::DoNotOptimize(DlgInstantChainPooledWalkOnce(chain, pool, visits));
}
} // namespace

BENCHMARK(BM_DlgRunPass_Engine)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgRunPass_HandWritten)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgRunPass_RequiredStateFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgNodeCallback_Engine);
BENCHMARK(BM_DlgNodeCallback_LuaApi);
BENCHMARK(BM_DlgVisibilityScript_Engine);
BENCHMARK(BM_DlgVisibilityScript_UnorderedMap);
BENCHMARK(BM_DlgVisibilityScript_CompileEachTime);
BENCHMARK(BM_DlgInstantChain_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgInstantChain_PooledWalk)->Unit(benchmark::kMicrosecond);
