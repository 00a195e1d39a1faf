// The mesh module with 500 agents whose class set inherits "module_renderable.prop".
//
// Attaching: the module's set-up step for each agent (the module test, a mesh object from its pool,
// SetAgent binding every key callback and firing them once, the object given to the node), then the
// node's object data dropped again; beside it a hand loop that makes the same objects, binds the
// same delegates to the same keys by hand, fires them and gives the objects to the nodes, dropped the
// same way.
//
// A steady frame: the scene's frame item collects the 500 objects and calls, for each, PrepareFrame,
// UpdateSkeleton, Cull, UpdateSkeleton and Render (the objects' update is the stand-in, so each stops
// early); beside it a loop making the same five virtual calls on the same objects.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "core/memory/LinearHeap.h"
#include "mesh/MeshModule.h"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"
#include "mesh/RenderObject_MeshKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "render/RenderFrameGraph.h"
#include "render/config/RenderFeatures.h"
#include "resources/HandleObjectInfo.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"

namespace
{
constexpr int kMeshBenchAgents = 500;

struct MeshModuleBench
{
    MeshModuleBench()
    {
        static const bool sStarted = StartUpToMesh();
        benchmark::DoNotOptimize(sStarted);
        if (!RenderFeatures::Exists())
            RenderFeatures::Create();
        if (!PointModulePropertyHandles())
            Fail("the module handles cannot be pointed");
        mhModule = GetModulePropertyHandle(ModuleId::Renderable);
        HandleObjectInfo* record = mhModule.GetHandleObjectInfo();
        if (record == nullptr)
            Fail("no record for the mesh module");
        if (record->GetObject() == nullptr)
            record->SetObject(GetMetaClassDescription<PropertySet>()->New());
        WriteMeshModuleDefaults(*mhModule.GetObject());
        mScene = std::make_unique<Scene>();
        mScene->SetName("mesh_module_bench.scene");
        mScene->mbActive = true;
        mScene->SetHidden(true);
        const int count = static_cast<int>(BenchSize(kMeshBenchAgents));
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "MeshBenchAgent" + std::to_string(i);
            Handle<PropertySet> classSet =
                GetOrCreateCachePropertySet(Symbol(("mesh_bench_" + name + ".prop").c_str()));
            if (classSet.GetObject() == nullptr ||
                !classSet.GetObject()->AddParent(mhModule, false, true, false, false))
                Fail("a class set cannot take the module");
            Scene::AgentInfo* info = mScene->AddAgentInfo(name.c_str(), classSet);
            Agent* agent = info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
            if (agent == nullptr)
                Fail("an agent cannot be made");
            mAgents.push_back(agent);
        }
    }

    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "mesh module bench: %s\n", what);
        std::abort();
    }

    void DropAll()
    {
        for (Agent* agent : mAgents)
            agent->GetNode()->RemoveObjData<RenderObject_Mesh>(Symbol());
    }

    void AttachAllByModule()
    {
        for (Agent* agent : mAgents)
            benchmark::DoNotOptimize(AttachRenderObject_Mesh(agent, mhModule));
    }

    // The same objects and bindings, by hand: no module test, no node listening or transform.
    void AttachAllByHand()
    {
        size_t rowCount = 0;
        const MeshKeyRow* rows = GetMeshKeyRows(rowCount);
        for (Agent* agent : mAgents)
        {
            auto* mesh = new RenderObject_Mesh(mScene.get());
            mesh->mpAgent = Ptr<Agent>(agent);
            PropertySet* props = agent->GetAgentProps();
            for (size_t r = 0; r < rowCount; ++r)
                props->AddKeyCallback(GetMeshKeyRowSymbol(r), rows[r].mpMakeDelegate(*mesh));
            props->CallAllCallbacks(static_cast<const void*>(mesh));
            agent->GetNode()->AddObjData(Symbol(), mesh);
        }
    }

    std::vector<RenderObjectInterface*> Objects()
    {
        std::vector<RenderObjectInterface*> objects;
        for (Agent* agent : mAgents)
            if (RenderObject_Mesh* mesh = agent->GetNode()->GetObjData<RenderObject_Mesh>(Symbol()))
                objects.push_back(mesh);
        return objects;
    }

    Handle<PropertySet> mhModule;
    std::unique_ptr<Scene> mScene;
    std::vector<Agent*> mAgents;
};

MeshModuleBench& GetMeshModuleBench()
{
    static MeshModuleBench* sBench = new MeshModuleBench();
    return *sBench;
}

void BM_MeshAttach_Engine(benchmark::State& state)
{
    MeshModuleBench& bench = GetMeshModuleBench();
    bench.DropAll();
    for (auto _ : state)
    {
        bench.AttachAllByModule();
        bench.DropAll();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.mAgents.size()));
}

// bench goal: MeshAttach HandBinding <= 2
void BM_MeshAttach_HandBinding(benchmark::State& state)
{
    MeshModuleBench& bench = GetMeshModuleBench();
    bench.DropAll();
    for (auto _ : state)
    {
        bench.AttachAllByHand();
        bench.DropAll();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.mAgents.size()));
}

// The frame's heaps and graph, the objects attached by the module.
struct MeshFrameBench
{
    MeshFrameBench() : mBench(GetMeshModuleBench())
    {
        mBench.DropAll();
        mBench.AttachAllByModule();
        mObjects = mBench.Objects();
        mpGraph = std::make_unique<RenderFrameGraph>(mGraphHeap, 2, nullptr);
        mRequest.mRequiredMask = RenderObjectInterface::kCategoryMesh;
        RenderSceneItem item;
        if (mObjects.size() != mBench.mAgents.size() || !item.Init(mHeap, *mpGraph, *mBench.mScene, mRequest) ||
            item.mEntryCount != static_cast<int32_t>(mObjects.size()))
            MeshModuleBench::Fail("the frame item does not hold every mesh object");
        mHeap.Reset();
    }

    MeshModuleBench& mBench;
    std::vector<RenderObjectInterface*> mObjects;
    LinearHeap mHeap{0x80000, -1, eMiscAlloc};
    LinearHeap mGraphHeap{0x10000, -1, eMiscAlloc};
    std::unique_ptr<RenderFrameGraph> mpGraph;
    RenderSceneItem::Request mRequest;
};

void BM_MeshFrame_Engine(benchmark::State& state)
{
    MeshFrameBench frame;
    for (auto _ : state)
    {
        RenderSceneItem item;
        item.Init(frame.mHeap, *frame.mpGraph, *frame.mBench.mScene, frame.mRequest);
        RenderFrameContext prepare;
        item.CallUpdate(prepare);
        {
            RenderJobHandleList jobs(frame.mHeap);
            item.CallJobs(jobs, frame.mHeap, false);
            item.CallAfterJobs();
            item.CallJobs(jobs, frame.mHeap, true);
        }
        RenderContext context;
        item.RenderViews(context);
        benchmark::DoNotOptimize(item.mpEntries);
        frame.mHeap.Reset();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.mObjects.size()));
}

// bench goal: MeshFrame VirtualLoop <= 2
void BM_MeshFrame_VirtualLoop(benchmark::State& state)
{
    MeshFrameBench frame;
    std::vector<RenderViewChain> views(frame.mObjects.size());
    std::vector<uint64_t> visibility(frame.mObjects.size());
    for (auto _ : state)
    {
        RenderFrameContext prepare;
        for (RenderObjectInterface* object : frame.mObjects)
            object->PrepareFrame(prepare);
        {
            RenderJobHandleList jobs(frame.mHeap);
            for (RenderObjectInterface* object : frame.mObjects)
                object->UpdateSkeleton(jobs, frame.mHeap, false, false);
            for (size_t i = 0; i < frame.mObjects.size(); ++i)
                frame.mObjects[i]->Cull(views[i], &visibility[i]);
            for (size_t i = 0; i < frame.mObjects.size(); ++i)
                frame.mObjects[i]->UpdateSkeleton(jobs, frame.mHeap, true, visibility[i] != 0);
        }
        RenderContext context;
        for (size_t i = 0; i < frame.mObjects.size(); ++i)
        {
            context.mEntryNumber = static_cast<int32_t>(i);
            frame.mObjects[i]->Render(views[i], &visibility[i], context);
        }
        benchmark::DoNotOptimize(visibility.data());
        frame.mHeap.Reset();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.mObjects.size()));
}
} // namespace

BENCHMARK(BM_MeshAttach_Engine);
BENCHMARK(BM_MeshAttach_HandBinding);
BENCHMARK(BM_MeshFrame_Engine);
BENCHMARK(BM_MeshFrame_VirtualLoop);
