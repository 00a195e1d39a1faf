// A 9-entry two-parameter blend graph (a 3 x 3 grid of clips, 8 triangles) played on 100 agents:
// each frame every agent's parameters change and its graph updates (parameter read, triangle
// lookup, weights to contributions, blended correspondence points, phase, entry times pushed to the
// controllers), against a hand-written loop doing the same lookups, weights and entry times over
// the same agents, controllers and triangle set.

#include "animation/Animation.h"
#include "core/math/Vector2.h"
#include "movement/BlendGraphGeometry.h"
#include "movement/BlendGraphInst.h"
#include "movement/MovementStartUp.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlendGridSide = 3;
constexpr float kBlendFrame = 1.0f / 60.0f;
const Symbol kBlendBenchSpeedKey("Speed");
const Symbol kBlendBenchTurnKey("Turn");

// Cells of the grid's triangulation with each edge's neighbour filled in.
void FillGridTriangles(DelaunayTriangleSet& set)
{
    set.mVertexCount = kBlendGridSide * kBlendGridSide;
    set.mTriCount = 2 * (kBlendGridSide - 1) * (kBlendGridSide - 1);
    set.Allocate();
    for (int y = 0; y < kBlendGridSide; ++y)
        for (int x = 0; x < kBlendGridSide; ++x)
            set.mpVertices[y * kBlendGridSide + x] = Vector2(static_cast<float>(x), static_cast<float>(y));
    int t = 0;
    for (int y = 0; y + 1 < kBlendGridSide; ++y)
        for (int x = 0; x + 1 < kBlendGridSide; ++x)
        {
            const auto v = [](int vx, int vy) { return static_cast<uint16_t>(vy * kBlendGridSide + vx); };
            set.mpTriangles[t++] = {{-1, -1, -1}, {v(x, y), v(x + 1, y), v(x, y + 1)}, 0};
            set.mpTriangles[t++] = {{-1, -1, -1}, {v(x + 1, y + 1), v(x, y + 1), v(x + 1, y)}, 0};
        }
    for (int a = 0; a < set.mTriCount; ++a)
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t p = set.mpTriangles[a].mCorners[(k + 1) % 3];
            const uint16_t q = set.mpTriangles[a].mCorners[(k + 2) % 3];
            for (int b = 0; b < set.mTriCount; ++b)
            {
                const uint16_t* c = set.mpTriangles[b].mCorners;
                const bool hasP = c[0] == p || c[1] == p || c[2] == p;
                const bool hasQ = c[0] == q || c[1] == q || c[2] == q;
                if (b != a && hasP && hasQ)
                    set.mpTriangles[a].mNeighbours[k] = b;
            }
        }
}

struct BlendBenchWorld
{
    Scene mScene;
    std::vector<Agent*> mAgents;
    Handle<Animation> mhClip;
    BlendGraph* mpGraph = nullptr;
    HandleBase mGraphRecord;
    std::vector<std::unique_ptr<BlendGraphInst>> mInstances;
    std::vector<Ptr<PlaybackController>> mControllers;
};

BlendBenchWorld& BlendBench()
{
    static BlendBenchWorld* sWorld = [] {
        StartUpToMovement();
        auto* world = new BlendBenchWorld();
        world->mScene.SetName("blend_bench.scene");
        world->mhClip = Handle<Animation>(
            HandleObjectInfoTable::Get()
                ->CreateRecord(Symbol("blend_bench.anm"), new Animation(), GetMetaClassDescription<Animation>(), true)
                .GetHandleObjectInfo());
        auto* graph = new BlendGraph();
        graph->mNumDimensions = graph->mNumGeometryDimensions = 2;
        graph->mParameters.Push(kBlendBenchSpeedKey);
        graph->mParameters.Push(kBlendBenchTurnKey);
        auto geometry = std::make_shared<BlendGraphGeometry>(2);
        FillGridTriangles(geometry->mTriangles);
        graph->mpGeometry = geometry;
        for (int e = 0; e < kBlendGridSide * kBlendGridSide; ++e)
        {
            BlendEntry* entry = graph->mEntries.AddDefault();
            entry->mAnimOrChore.SetAnimation(world->mhClip);
            entry->mfAnimOrChoreLength = 0.8f + 0.1f * static_cast<float>(e);
            for (float at : {0.0f, 0.5f, 1.0f})
                entry->mCorrespondencePoints.AddDefault()->mfTime = at * entry->mfAnimOrChoreLength;
        }
        world->mpGraph = graph;
        world->mGraphRecord = HandleObjectInfoTable::Get()->CreateRecord(Symbol("blend_bench.bgh"), graph,
                                                                         GetMetaClassDescription<BlendGraph>(), true);
        graph->SetHandle(world->mGraphRecord.GetHandleObjectInfo());
        const size_t agents = BenchSize(100);
        for (size_t a = 0; a < agents; ++a)
        {
            const std::string name = "Walker" + std::to_string(a);
            Scene::AgentInfo* info = world->mScene.AddAgentInfo(name.c_str(), Handle<PropertySet>());
            Agent* agent = info != nullptr ? world->mScene.CreateAgentFromInfo(info, false) : nullptr;
            if (agent == nullptr)
                continue;
            world->mAgents.push_back(agent);
            Ptr<PlaybackController> controller(PlaybackController::New());
            world->mInstances.push_back(graph->CreateInstance(Ptr<Agent>(agent), controller));
            controller->Play();
            world->mControllers.push_back(controller);
        }
        return world;
    }();
    return *sWorld;
}

// Each agent's parameters of a frame: a slow circle inside the grid.
void SetBlendBenchParameters(BlendBenchWorld& world, int frame)
{
    for (size_t a = 0; a < world.mAgents.size(); ++a)
    {
        const float angle = 0.01f * static_cast<float>(frame) + 0.1f * static_cast<float>(a);
        PropertySet* props = world.mAgents[a]->GetAgentProps();
        props->SetKeyValue(kBlendBenchSpeedKey, 1.0f + 0.7f * std::cos(angle));
        props->SetKeyValue(kBlendBenchTurnKey, 1.0f + 0.7f * std::sin(angle));
    }
}

__attribute__((noinline)) void EngineBlendFrame(BlendBenchWorld& world)
{
    for (std::unique_ptr<BlendGraphInst>& instance : world.mInstances)
        instance->Update(kBlendFrame);
}

// Per agent, the hand-written state: the simplex it started from and its phase.
struct HandBlendState
{
    int32_t mSimplex = 0;
    float mPhase = 0.0f;
};

float ReadBlendBenchParameter(PropertySet* props, const Symbol& key)
{
    const float* value = props->GetKeyValue<float>(key);
    return value != nullptr ? *value : 0.0f;
}

__attribute__((noinline)) void HandWrittenBlendFrame(BlendBenchWorld& world, std::vector<HandBlendState>& states)
{
    const BlendGraph& graph = *world.mpGraph;
    const DelaunayTriangleSet& set = graph.mpGeometry->mTriangles;
    for (size_t a = 0; a < world.mInstances.size(); ++a)
    {
        BlendGraphInst& instance = *world.mInstances[a];
        HandBlendState& state = states[a];
        PropertySet* props = world.mAgents[a]->GetAgentProps();
        const Vector2 point(ReadBlendBenchParameter(props, kBlendBenchSpeedKey),
                            ReadBlendBenchParameter(props, kBlendBenchTurnKey));
        float w[3];
        bool inside = false;
        state.mSimplex = set.Locate(point, w, state.mSimplex, inside);
        const float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        const uint16_t* corners = set.mpTriangles[state.mSimplex].mCorners;
        for (std::unique_ptr<BlendEntryInst>& entry : instance.mEntryInsts)
            entry->mpController->SetContribution(0.0f);
        float points[3] = {};
        for (int k = 0; k < 3; ++k)
        {
            const float weight = w[k] / length;
            instance.mEntryInsts[corners[k]]->mpController->SetContribution(weight);
            const BlendEntry& entry = graph.mEntries[corners[k]];
            for (int j = 0; j < 3; ++j)
                points[j] += weight * entry.mCorrespondencePoints[j].mfTime;
        }
        float t = state.mPhase + kBlendFrame;
        if (t > points[2])
            t -= std::trunc(t / points[2]) * points[2];
        state.mPhase = t;
        const int segment = t <= points[1] ? 0 : 1;
        const float d = (t - points[segment]) / (points[segment + 1] - points[segment]);
        for (int32_t e = 0; e < graph.mEntries.GetSize(); ++e)
        {
            const DCArray<CorrespondencePoint>& q = graph.mEntries[e].mCorrespondencePoints;
            const float time = q[segment].mfTime + (q[segment + 1].mfTime - q[segment].mfTime) * d;
            instance.mEntryInsts[e]->mpController->SetTime(time);
        }
    }
}

void BM_BlendGraphFrame_Engine(benchmark::State& state)
{
    BlendBenchWorld& world = BlendBench();
    int frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SetBlendBenchParameters(world, frame++);
        state.ResumeTiming();
        EngineBlendFrame(world);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.mInstances.size()));
}
BENCHMARK(BM_BlendGraphFrame_Engine);

void BM_BlendGraphFrame_HandLoop(benchmark::State& state)
{
    BlendBenchWorld& world = BlendBench();
    std::vector<HandBlendState> states(world.mInstances.size());
    int frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SetBlendBenchParameters(world, frame++);
        state.ResumeTiming();
        HandWrittenBlendFrame(world, states);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.mInstances.size()));
}
BENCHMARK(BM_BlendGraphFrame_HandLoop);
} // namespace
