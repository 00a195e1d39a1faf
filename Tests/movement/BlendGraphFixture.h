#pragma once

// Blend graphs for the blend-graph tests: animations and graphs registered under names of their own
// (the handle table outlives each test), entries with correspondence points, 1D key and 2D triangle
// geometries, on an agent "Walker" of a scene.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/Animation.h"
#include "animation/KeyframedValue.h"
#include "core/math/Vector2.h"
#include "movement/BlendGraphGeometry.h"
#include "movement/BlendGraphInst.h"
#include "movement/BlendGraphManager.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneTestSupport.h"

namespace blendtest
{
// A correspondence point: its time and its flag bits (and steering bits).
struct Point
{
    float time;
    uint32_t flags = 0;
    uint32_t steering = 0;
};

inline std::string UniqueName(const char* stem, const char* extension)
{
    static int sCounter = 0;
    return std::string("blendtest_") + stem + std::to_string(++sCounter) + "." + extension;
}

class BlendGraphFixture : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("blend.scene");
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Walker");
        ASSERT_NE(mAgent, nullptr);
        ASSERT_NE(mAgent->GetAgentProps(), nullptr);
    }
    void TearDown() override
    {
        ReleaseInstances();
        mInstances.clear();
        for (Ptr<PlaybackController>& controller : mControllers)
            controller->Kill();
        mControllers.clear();
        PlaybackController::FlushDeleted();
        // The agent's set outlives the agent by name: keys left in it (parameters, the manager, a
        // remap) would reach the next test's "Walker".
        // Writes to the agent's set go on to its runtime set, which is kept by name too.
        if (PropertySet* props = mAgent != nullptr ? mAgent->GetAgentProps() : nullptr)
            props->ClearKeys(false);
        if (PropertySet* runtime = mAgent != nullptr ? mAgent->GetRuntimeProps() : nullptr)
            runtime->ClearKeys(false);
        scenetest::SceneHolderTest::TearDown();
    }
    // Instances a test keeps elsewhere go before the agent does.
    virtual void ReleaseInstances() {}

    // An animation of that length with a float value of each name (kind 0) and `bones` bone
    // values (kind 3).
    Handle<Animation> AddAnimation(float length, std::initializer_list<const char*> floats = {}, int bones = 0)
    {
        auto* animation = new Animation();
        animation->mLength = length;
        for (const char* name : floats)
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(MakeValue(name, 0)));
        for (int b = 0; b < bones; ++b)
        {
            AnimationValueInterfaceBase* bone = MakeValue(("bone" + std::to_string(b)).c_str(), 3);
            bone->mFlags.Set(0x200); // a homogeneous bone transform
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(bone));
        }
        return Handle<Animation>(Register(animation, GetMetaClassDescription<Animation>(), "anim", "anm"));
    }

    Handle<BlendGraph> AddGraph(BlendGraph* graph)
    {
        const Handle<BlendGraph> handle(Register(graph, GetMetaClassDescription<BlendGraph>(), "graph", "bgh"));
        graph->SetHandle(handle.GetHandleObjectInfo());
        return handle;
    }

    static BlendEntry MakeEntry(const Handle<Animation>& animation, float length, std::initializer_list<Point> points,
                                Vector3 position = Vector3())
    {
        BlendEntry entry;
        entry.mAnimOrChore.SetAnimation(animation);
        entry.mfAnimOrChoreLength = length;
        entry.mParameterValues = position;
        for (const Point& p : points)
        {
            CorrespondencePoint* point = entry.mCorrespondencePoints.AddDefault();
            point->mfTime = p.time;
            point->mFlags.mFlags = p.flags;
            point->mSteeringFlags.mFlags = p.steering;
        }
        return entry;
    }

    // A one-parameter graph ("Speed") whose keys map parameter values to entry indices.
    static BlendGraph* MakeKeyGraph(std::initializer_list<std::pair<float, int32_t>> keys, bool looping = true)
    {
        auto* graph = new BlendGraph();
        graph->mNumDimensions = 1;
        graph->mNumGeometryDimensions = 1;
        graph->mParameters.Push(Symbol("Speed"));
        graph->mDampeningConstants.Push(6.0f);
        graph->mBlendGraphType.mVal = looping ? BlendGraph::eBlendgraph_Looping : BlendGraph::eBlendgraph_NonLooping;
        auto geometry = std::make_shared<BlendGraphGeometry>(1);
        for (const auto& [time, entry] : keys)
            geometry->mKeys.AddSample(time, entry, eTangentUnknown);
        graph->mpGeometry = geometry;
        return graph;
    }

    // A two-parameter graph ("Speed", "Turn") over one triangle of entries 0, 1, 2 at (0,0), (1,0), (0,1)
    // (its own neighbour across every edge: a set without hull cells).
    static BlendGraph* MakeTriangleGraph()
    {
        auto* graph = new BlendGraph();
        graph->mNumDimensions = 2;
        graph->mNumGeometryDimensions = 2;
        graph->mParameters.Push(Symbol("Speed"));
        graph->mParameters.Push(Symbol("Turn"));
        auto geometry = std::make_shared<BlendGraphGeometry>(2);
        DelaunayTriangleSet& set = geometry->mTriangles;
        set.mTriCount = 1;
        set.mVertexCount = 3;
        EXPECT_TRUE(set.Allocate());
        set.mpTriangles[0] = DelaunayTriangleSet::Triangle{{0, 0, 0}, {0, 1, 2}, 0};
        set.mpVertices[0] = Vector2(0, 0);
        set.mpVertices[1] = Vector2(1, 0);
        set.mpVertices[2] = Vector2(0, 1);
        graph->mpGeometry = geometry;
        return graph;
    }

    // A played root controller for a graph (entries play with their root).
    Ptr<PlaybackController> NewController()
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetLength(1.0f);
        mControllers.push_back(controller);
        return controller;
    }

    BlendGraphInst* Instantiate(const Handle<BlendGraph>& graph, bool play = true)
    {
        Ptr<PlaybackController> controller = NewController();
        mInstances.push_back(graph->CreateInstance(Ptr<Agent>(mAgent), controller));
        if (play)
            controller->Play();
        return mInstances.back().get();
    }

    Handle<BlendGraph> LocomotionGraph(std::initializer_list<Point> points, bool looping)
    {
        BlendGraph* graph = MakeKeyGraph({{0.0f, 0}}, looping);
        graph->mEntries.Push(MakeEntry(AddAnimation(1.0f), 1.0f, points));
        return AddGraph(graph);
    }

    // The walking manager: a start graph easing out in window A (0.4 to 0.8), a loop easing in at A
    // and out at B (0.5 to 0.9), a stop easing in at B; `chored` also fills the chored-movement
    // family, `freeStop` the free-walk stop. Registered, with its handle set.
    BlendGraphManager* MakeWalkingManager(float transitionTime = 0.3f, bool chored = false, bool freeStop = true)
    {
        constexpr uint32_t kOutAStart = 0x10000, kOutAEnd = 0x20000, kInAStart = 0x100000, kInAEnd = 0x200000;
        constexpr uint32_t kOutBStart = 0x40000, kOutBEnd = 0x80000, kInBStart = 0x400000, kInBEnd = 0x800000;
        auto* resource = new BlendGraphManager();
        resource->mfTransitionTime = transitionTime;
        const Handle<BlendGraph> start = LocomotionGraph({{0.0f}, {0.4f, kOutAStart}, {0.8f, kOutAEnd}, {1.0f}}, false);
        const Handle<BlendGraph> loop =
            LocomotionGraph({{0.0f, kInAStart}, {0.5f, kInAEnd | kOutBStart}, {0.9f, kOutBEnd}, {1.0f}}, true);
        const Handle<BlendGraph> stop = LocomotionGraph({{0.0f, kInBStart}, {0.5f, kInBEnd}, {1.0f}}, false);
        resource->mhFreewalkStartGraph = start;
        resource->mhFreewalkLoopGraph = loop;
        if (freeStop)
            resource->mhFreewalkStopGraph = stop;
        if (chored)
        {
            resource->mhChoredMovementStartGraph = start;
            resource->mhChoredMovementLoopGraph = loop;
            resource->mhChoredMovementStopGraph = stop;
        }
        resource->SetHandle(Register(resource, GetMetaClassDescription<BlendGraphManager>(), "manager", "bgm"));
        return resource;
    }

    void SetParameter(const char* key, float value) { mAgent->GetAgentProps()->SetKeyValue(Symbol(key), value); }

    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    std::vector<std::unique_ptr<BlendGraphInst>> mInstances;
    std::vector<Ptr<PlaybackController>> mControllers;

private:
    static AnimationValueInterfaceBase* MakeValue(const char* name, uint32_t kind)
    {
        auto* value = new KeyframedValue<float>();
        value->mName = Symbol(name);
        value->SetMixFlags(kind);
        return value;
    }

protected:
    // Cached under a locator address of its own, so that a stored handle naming it finds it again.
    HandleObjectInfo* Register(void* object, MetaClassDescription* type, const char* stem, const char* extension)
    {
        const ResourceAddress address(Symbol(UniqueName(stem, extension).c_str()), ResourceAddress::eScheme_Locator);
        mRecords.push_back(ObjCacheMgr::Get()->AddObject(address, object, type));
        return mRecords.back().GetHandleObjectInfo();
    }

    std::vector<HandleBase> mRecords;
};
} // namespace blendtest
