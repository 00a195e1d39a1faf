// Scenes and agents beside the hand-written or standard alternative of each job:
//
// - Opening a scene of 1,000 and of 5,000 agents without modules (infos made beforehand, runtime
//   sets not yet made), beside creating the same nodes, runtime sets and name-index entries
//   directly (the open should scale linearly); the asynchronous add of the 5,000, reported per
//   agent; and the floor of an open (what every opened agent holds, made without the open's passes).
// - Deleting a scene of 1,000 and of 5,000 agents (the two should scale linearly), right after the
//   open and again after the caches were emptied.
// - Agent::FindAgent over 10,000 agents beside std::map::find over the same name CRCs.
// - Scene::UpdateAll over a scene of 10,000 idle agents.
// - 10,000 nodes under one root: invalidate the root and read every world transform, beside a
//   hand-written loop composing the same transforms.
// - A filled description getter beside a function-local static.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "core/object/FunctionBase.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/Node.h"

namespace
{
void StartSceneBench()
{
    static const bool sStarted = StartUpToScene();
    (void)sStarted;
}

std::string AgentName(size_t i)
{
    return "agent_" + std::to_string(i);
}

// A scene with `count` agent infos and no agents.
std::unique_ptr<Scene> MakeSceneOfInfos(size_t count, const char* name)
{
    auto scene = std::make_unique<Scene>();
    scene->SetName(name);
    for (size_t i = 0; i < count; ++i)
        scene->AddAgentInfo(AgentName(i).c_str(), Handle<PropertySet>());
    return scene;
}

// A deleted scene leaves its agents' runtime sets in the object cache until the cache evicts them;
// discarding them lets the next open create them again, as the first open of a scene does.
void DiscardRuntimeSets(Scene& scene)
{
    for (Scene::AgentInfo* info = scene.GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
    {
        Handle<PropertySet> set =
            GetOrCreateCachePropertySet(RuntimePropertySetName(info->mAgentName, scene.GetName()));
        DiscardCachePropertySet(set);
    }
}

// Outside the timing: deletes the opened scene and discards its runtime sets, so that the next pass
// opens it as for the first time.
void CloseUntimed(benchmark::State& state, Scene& scene)
{
    state.PauseTiming();
    scene.Delete();
    DiscardRuntimeSets(scene);
    state.ResumeTiming();
}

// One agent of the open's floor (BM_SceneOpen_Floor); not inlined, so that a profile of the floor
// counts exactly this.
[[gnu::noinline]] void OpenAgentFloor(Scene& scene, Scene::AgentInfo& info)
{
    Agent* agent = Agent::Create(info.mAgentName, &scene, false);
    info.mpAgent = agent;
    agent->mpAgentInfo = &info;
    const AgentSetNames names = AgentSetNamesOf(info.mAgentName, scene.GetName());
    Handle<PropertySet> hAgentProps = CreateAgentPropertySet(names.mAgentProps);
    info.mhRuntimeProps = GetOrCreateCachePropertySet(names.mRuntimeProps);
    PropertySet* runtime = info.mhRuntimeProps.GetObject();
    hAgentProps.GetObject()->AddParent(agent->mAgentTransientProps.GetHandle(), false, false, false, false);
    agent->mAgentTransientProps.AddParent(info.mhRuntimeProps, false, false, false, false);
    runtime->AddParent(info.mAgentSceneProps.GetHandle(), false, false, false, false);
    agent->SetPropertyHandles(hAgentProps, info.mhRuntimeProps);
    runtime->SetKeyValue(PropertyKeys::RuntimeVisible, true);
    hAgentProps.GetObject()->AddKeyCallback(PropertyKeys::RuntimeVisible,
                                            NewMethodDelegate<Agent, bool>(agent, &Agent::OnRuntimeVisibleChanged));
}

// Every pass opens the scene as for the first time: without its agents' runtime sets.
void BM_SceneOpen_Engine(benchmark::State& state)
{
    StartSceneBench();
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    std::unique_ptr<Scene> scene = MakeSceneOfInfos(count, "bench_open.scene");
    for (auto _ : state)
    {
        scene->StartAdd(false, false, String());
        CloseUntimed(state, *scene);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_SceneOpen_Engine)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// What an open must do at least: a node, a runtime set of the object cache and an index entry per
// agent. Like the engine's open, every pass starts without the sets (they are discarded again, as a
// scene delete does, outside the timing), and the nodes and the index go outside the timing too.
void BM_SceneOpen_DirectCreation(benchmark::State& state)
{
    StartSceneBench();
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    const String sceneName("bench_direct.scene");
    std::vector<String> agentNames;
    std::vector<Symbol> names;
    for (size_t i = 0; i < count; ++i)
    {
        agentNames.emplace_back(AgentName(i).c_str());
        names.emplace_back(agentNames.back());
    }
    std::vector<Ptr<Node>> nodes;
    std::map<uint64_t, Node*> index;
    std::vector<Handle<PropertySet>> sets;
    nodes.reserve(count);
    sets.reserve(count);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            nodes.push_back(Node::Create());
            nodes.back()->mName = names[i];
            sets.push_back(GetOrCreateCachePropertySet(RuntimePropertySetName(agentNames[i], sceneName)));
            index.emplace(names[i].GetCRC(), nodes.back().Get());
        }
        benchmark::DoNotOptimize(index.size());
        state.PauseTiming();
        for (Handle<PropertySet>& set : sets)
            DiscardCachePropertySet(set);
        sets.clear();
        nodes.clear();
        index.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_SceneOpen_DirectCreation)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The floor of an open: per agent only what an opened agent must hold afterwards, written out
// without the open's passes: the agent with its node and name entry, its two sets in the object
// cache under their names, the anonymous records of its transient and scene sets, the three parent
// links of its chain (agent set, transient set, runtime set, scene set), the runtime set as the
// agent set's redirect, the visibility key and the agent's visibility callback. No modules, no
// set-up passes, no callbacks called, no checks of what is already there. Cleared like the open.
void BM_SceneOpen_Floor(benchmark::State& state)
{
    StartSceneBench();
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    std::unique_ptr<Scene> scene = MakeSceneOfInfos(count, "bench_floor.scene");
    for (auto _ : state)
    {
        for (Scene::AgentInfo* info = scene->GetAgentInfos().GetHead(); info;
             info = LinkedList<Scene::AgentInfo>::Next(info))
            OpenAgentFloor(*scene, *info);
        CloseUntimed(state, *scene);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_SceneOpen_Floor)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SceneAsyncAddPerAgent_Engine(benchmark::State& state)
{
    StartSceneBench();
    const size_t count = BenchSize(5000);
    std::unique_ptr<Scene> scene = MakeSceneOfInfos(count, "bench_async.scene");
    for (auto _ : state)
    {
        scene->StartAdd(false, true, String());
        scene->FinishAsyncAdd();
        state.PauseTiming();
        scene->Delete();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_SceneAsyncAddPerAgent_Engine)->Unit(benchmark::kMillisecond);

// Writes a buffer far larger than the processor's caches, so that what was read before must come
// from memory again.
void EvictCaches()
{
    static std::vector<char> sFlush(BenchSize(size_t(64) << 20));
    for (size_t i = 0; i < sFlush.size(); i += 64)
        sFlush[i] = static_cast<char>(sFlush[i] + 1);
    benchmark::ClobberMemory();
}

// Opens the scene outside the timing and deletes it inside, with the caches emptied in between
// when asked.
void RunSceneDelete(benchmark::State& state, const char* sceneName, bool evictCaches)
{
    StartSceneBench();
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    std::unique_ptr<Scene> scene = MakeSceneOfInfos(count, sceneName);
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->StartAdd(false, false, String());
        if (evictCaches)
            EvictCaches();
        state.ResumeTiming();
        scene->Delete();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_SceneDelete_Engine(benchmark::State& state)
{
    RunSceneDelete(state, "bench_delete.scene", false);
}
BENCHMARK(BM_SceneDelete_Engine)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same delete after the caches were emptied, as when a scene goes long after it opened. Right
// after the open, the agents of the small scene are still in the last-level cache and those of the
// large one are not; from memory both read the same way, so this pair shows how the work scales.
void BM_SceneDeleteAfterCacheFlush_Engine(benchmark::State& state)
{
    RunSceneDelete(state, "bench_delete_cold.scene", true);
}
// A fixed count: every pass writes the whole flush buffer outside the timing.
BENCHMARK(BM_SceneDeleteAfterCacheFlush_Engine)->Arg(1000)->Arg(5000)->Iterations(40)->Unit(benchmark::kMillisecond);

struct FindFixture
{
    std::unique_ptr<Scene> mScene;
    std::map<uint64_t, int> mMap;
    std::vector<Symbol> mNames;
    std::vector<uint32_t> mOrder;

    FindFixture()
    {
        const size_t count = BenchSize(10000);
        mScene = MakeSceneOfInfos(count, "bench_find.scene");
        mScene->StartAdd(false, false, String());
        for (size_t i = 0; i < count; ++i)
        {
            mNames.emplace_back(AgentName(i).c_str());
            mMap.emplace(mNames.back().GetCRC(), static_cast<int>(i));
        }
        mOrder = MakeRandomOrder(4096, count);
    }
};

FindFixture& GetFindFixture()
{
    StartSceneBench();
    static FindFixture* sFixture = new FindFixture();
    return *sFixture;
}

void BM_AgentFind_Engine(benchmark::State& state)
{
    FindFixture& f = GetFindFixture();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Agent::FindAgent(f.mNames[f.mOrder[next]]));
        next = (next + 1) & 4095;
    }
}
BENCHMARK(BM_AgentFind_Engine);

void BM_AgentFind_StdMap(benchmark::State& state)
{
    FindFixture& f = GetFindFixture();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(f.mMap.find(f.mNames[f.mOrder[next]].GetCRC()));
        next = (next + 1) & 4095;
    }
}
BENCHMARK(BM_AgentFind_StdMap);

void BM_SceneUpdateAllIdle_Engine(benchmark::State& state)
{
    GetFindFixture();
    for (auto _ : state)
        Scene::UpdateAll(0.016f);
}
BENCHMARK(BM_SceneUpdateAllIdle_Engine)->Unit(benchmark::kMicrosecond);

struct NodeFixture
{
    Ptr<Node> mRoot;
    std::vector<Ptr<Node>> mChildren;
    std::vector<Transform> mLocals;

    NodeFixture()
    {
        mRoot = Node::Create();
        const size_t count = BenchSize(10000);
        for (size_t i = 0; i < count; ++i)
        {
            Ptr<Node> node = Node::Create();
            node->mLocalXform = Transform(Quaternion(0.0f, 0.6f, 0.0f, 0.8f), Vector3(float(i), 1.0f, 2.0f));
            node->SetParent(mRoot, false);
            mLocals.push_back(node->mLocalXform);
            mChildren.push_back(node);
        }
    }
};

NodeFixture& GetNodeFixture()
{
    StartSceneBench();
    static NodeFixture* sFixture = new NodeFixture();
    return *sFixture;
}

void BM_NodeInvalidateAndRead_Engine(benchmark::State& state)
{
    NodeFixture& f = GetNodeFixture();
    for (auto _ : state)
    {
        f.mRoot->mLocalXform.mTrans.x += 1.0f;
        f.mRoot->Invalidate();
        for (const Ptr<Node>& node : f.mChildren)
            benchmark::DoNotOptimize(node->GetGlobalTransform().mTrans.x);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mChildren.size()));
}
BENCHMARK(BM_NodeInvalidateAndRead_Engine)->Unit(benchmark::kMicrosecond);

void BM_NodeInvalidateAndRead_HandLoop(benchmark::State& state)
{
    NodeFixture& f = GetNodeFixture();
    Transform root = f.mRoot->mLocalXform;
    std::vector<Transform> world(f.mLocals.size());
    for (auto _ : state)
    {
        root.mTrans.x += 1.0f;
        for (size_t i = 0; i < f.mLocals.size(); ++i)
            world[i] = Transform::Multiply(root, f.mLocals[i]);
        benchmark::DoNotOptimize(world.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mLocals.size()));
}
BENCHMARK(BM_NodeInvalidateAndRead_HandLoop)->Unit(benchmark::kMicrosecond);

void BM_DescriptionGetter_Engine(benchmark::State& state)
{
    StartSceneBench();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetMetaClassDescription<Node>());
}
BENCHMARK(BM_DescriptionGetter_Engine);

int* LocalStaticValue()
{
    static int sValue = 7;
    return &sValue;
}

void BM_DescriptionGetter_FunctionLocalStatic(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalStaticValue());
}
BENCHMARK(BM_DescriptionGetter_FunctionLocalStatic);
} // namespace
