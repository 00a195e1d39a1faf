// libFuzzer target of blend graphs ("bgh") and their managers ("bgm"): the input is read as a binary
// meta stream into a BlendGraph and into a BlendGraphManager; whatever loads must write and read back
// to the same bytes. A graph's entries are then pointed at one empty animation (their stored
// handles name nothing loadable), it is instanced on an agent and updated 100 times with parameters
// taken from the input: the weights and the entry contributions must stay finite. With
// BLENDGRAPH_READ_FUZZ_SEEDS=<folder> set, graphs and a manager written by the engine's writer go
// there first.

#include "FuzzSupport.h"
#include "animation/Animation.h"
#include "core/math/Vector2.h"
#include "movement/BlendGraphGeometry.h"
#include "movement/BlendGraphInst.h"
#include "movement/BlendGraphManager.h"
#include "movement/MovementStartUp.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
BlendEntry SeedEntry(float length, std::initializer_list<std::pair<float, uint32_t>> points)
{
    BlendEntry entry;
    entry.mfAnimOrChoreLength = length;
    for (const auto& [time, flags] : points)
    {
        CorrespondencePoint* point = entry.mCorrespondencePoints.AddDefault();
        point->mfTime = time;
        point->mFlags.mFlags = flags;
    }
    return entry;
}

void WriteBlendGraphSeeds(const char* folder)
{
    BlendGraph keys;
    keys.mNumDimensions = keys.mNumGeometryDimensions = 1;
    keys.mParameters.Push(Symbol("Speed"));
    auto keyGeometry = std::make_shared<BlendGraphGeometry>(1);
    for (int32_t i = 0; i < 3; ++i)
    {
        keyGeometry->mKeys.AddSample(static_cast<float>(i), i, eTangentUnknown);
        keys.mEntries.Push(SeedEntry(1.0f + 0.1f * i, {{0.0f, 0}, {0.4f, 0x10000}, {0.8f, 0x20008}, {1.0f, 0}}));
    }
    keys.mpGeometry = keyGeometry;
    WriteSeedFile(folder, 0, ".bgh", WriteFuzzObject(keys));

    BlendGraph triangles;
    triangles.mNumDimensions = triangles.mNumGeometryDimensions = 2;
    triangles.mParameters.Push(Symbol("Speed"));
    triangles.mParameters.Push(Symbol("Turn"));
    triangles.mDampen = true;
    auto triangleGeometry = std::make_shared<BlendGraphGeometry>(2);
    DelaunayTriangleSet& set = triangleGeometry->mTriangles;
    set.mTriCount = 1;
    set.mVertexCount = 3;
    RequireFuzzSetUp(set.Allocate(), "seed triangles");
    set.mpTriangles[0] = DelaunayTriangleSet::Triangle{{0, 0, 0}, {0, 1, 2}, 0};
    set.mpVertices[0] = Vector2(0, 0);
    set.mpVertices[1] = Vector2(1, 0);
    set.mpVertices[2] = Vector2(0, 1);
    for (int32_t i = 0; i < 3; ++i)
        triangles.mEntries.Push(SeedEntry(1.0f, {{0.0f, 0}, {0.5f, 0x1}, {1.0f, 0}}));
    triangles.mpGeometry = triangleGeometry;
    WriteSeedFile(folder, 1, ".bgh", WriteFuzzObject(triangles));

    BlendGraphManager manager;
    manager.mfTransitionTime = 0.25f;
    manager.mhFreewalkLoopGraph =
        Handle<BlendGraph>(ResourceAddress(Symbol("walk_loop.bgh"), ResourceAddress::eScheme_Locator));
    WriteSeedFile(folder, 2, ".bgm", WriteFuzzObject(manager));
}

struct BlendFuzzWorld
{
    Scene mScene;
    Agent* mpAgent = nullptr;
    Handle<Animation> mhClip;
    // The record the graph under test is reached through (holding an empty graph between runs).
    BlendGraph mIdleGraph;
    HandleBase mGraphRecord;
};

BlendFuzzWorld& BlendFuzzWorldOf()
{
    static BlendFuzzWorld* sWorld = [] {
        auto* world = new BlendFuzzWorld();
        world->mScene.SetName("blend_fuzz.scene");
        Scene::AgentInfo* info = world->mScene.AddAgentInfo("Walker", Handle<PropertySet>());
        world->mpAgent = info != nullptr ? world->mScene.CreateAgentFromInfo(info, false) : nullptr;
        RequireFuzzSetUp(world->mpAgent != nullptr, "agent");
        world->mhClip = Handle<Animation>(
            HandleObjectInfoTable::Get()
                ->CreateRecord(Symbol("blend_fuzz.anm"), new Animation(), GetMetaClassDescription<Animation>(), true)
                .GetHandleObjectInfo());
        world->mGraphRecord = HandleObjectInfoTable::Get()->CreateRecord(Symbol("blend_fuzz.bgh"), &world->mIdleGraph,
                                                                         GetMetaClassDescription<BlendGraph>(), false);
        RequireFuzzSetUp(world->mGraphRecord.GetHandleObjectInfo() != nullptr, "graph record");
        return world;
    }();
    return *sWorld;
}

bool Finite(float value)
{
    return std::isfinite(value);
}

void CheckInstance(const BlendGraphInst& instance)
{
    for (int32_t k = 0; k < BlendGraphInst::kSlotCount; ++k)
        if (!Finite(instance.mWeights[k]))
            std::abort();
    for (const std::unique_ptr<BlendEntryInst>& entry : instance.mEntryInsts)
        if (entry->mpController && !Finite(entry->mpController->mContribution))
            std::abort();
}

void RunGraph(BlendGraph& graph, const uint8_t* data, size_t size)
{
    BlendFuzzWorld& world = BlendFuzzWorldOf();
    for (int32_t i = 0; i < graph.mEntries.GetSize(); ++i)
        graph.mEntries[i].mAnimOrChore.SetAnimation(world.mhClip);
    HandleObjectInfo* record = world.mGraphRecord.GetHandleObjectInfo();
    record->SetObject(&graph);
    graph.SetHandle(record);
    Ptr<PlaybackController> controller(PlaybackController::New());
    {
        std::unique_ptr<BlendGraphInst> instance = graph.CreateInstance(Ptr<Agent>(world.mpAgent), controller);
        controller->Play();
        PropertySet* props = world.mpAgent->GetAgentProps();
        for (int frame = 0; frame < 100; ++frame)
        {
            for (int32_t axis = 0; axis < graph.mParameters.GetSize() && axis < 3 && props != nullptr; ++axis)
            {
                float value = 0.0f;
                const size_t at = (static_cast<size_t>(frame) * 3 + static_cast<size_t>(axis)) * 4;
                if (at + 4 <= size)
                    std::memcpy(&value, data + at, 4);
                props->SetKeyValue(graph.mParameters[axis], value);
            }
            const float dt = (frame % 7) * 0.02f;
            instance->Update(dt);
            CheckInstance(*instance);
        }
    }
    controller->Kill();
    graph.SetHandle(nullptr);
    record->SetObject(&world.mIdleGraph);
    PlaybackController::FlushDeleted();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    if (const char* folder = std::getenv("BLENDGRAPH_READ_FUZZ_SEEDS"))
        WriteBlendGraphSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<BlendGraph>(data, size, [&](BlendGraph& graph) { RunGraph(graph, data, size); });
    return 0;
}
