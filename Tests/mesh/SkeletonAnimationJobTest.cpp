// The mesh render object's skeleton job: one complete update a frame, a partial update (culled,
// root only) followed by a full one making a second job after the first, partial requests taken as
// full ones without culling, a mesh without a skeleton sharing its skinned parent's job, the bone
// bounds of the skinned box (joints missing from the palette map skipped), and the game thread's
// time added to the frame's skeleton animation time.

#include "mesh/SkeletonAnimationJob.h"

#include <gtest/gtest.h>

#include <atomic>

#include "MeshObjectFixture.h"
#include "core/diag/EngineClock.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/FrameTimer.h"
#include "render/D3DMesh.h"
#include "resources/ObjCacheMgr.h"
#include "skeleton/SkeletonInstance.h"

namespace
{

struct SkeletonTestScheduler
{
    SkeletonTestScheduler() : mbOwn(JobScheduler::Get() == nullptr && JobScheduler::Create(2)) {}
    ~SkeletonTestScheduler()
    {
        if (mbOwn)
            JobScheduler::Destroy();
    }
    bool mbOwn;
};

// A job held back until the test lets it go.
class GateJob final : public Job
{
public:
    GateJob() : Job(eJobFlag_NotCounted, 1) {}
    Job* Execute(JobWorker*) override
    {
        while (!mOpen.load())
            mOpen.wait(false);
        SetState(eJobState_Success);
        return nullptr;
    }
    void* GetResult() override { return nullptr; }
    void Open()
    {
        mOpen.store(true);
        mOpen.notify_all();
    }

private:
    std::atomic<bool> mOpen{false};
};

class SkeletonAnimationJobTest : public meshtest::MeshObjectTest
{
protected:
    void TearDown() override
    {
        mHeap.Reset();
        for (HandleBase& handle : mCached)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mCached.clear();
        meshtest::MeshObjectTest::TearDown();
    }

    // A mesh agent with a skeleton instance in its node.
    RenderObject_Mesh* AddSkinned(const char* name, SkeletonInstance** ppSkeleton)
    {
        RenderObject_Mesh* mesh = AddMeshAgent(name);
        if (mesh == nullptr)
            return nullptr;
        auto* skeleton = new SkeletonInstance();
        if (!mesh->mpAgent->GetNode()->AddObjData(Symbol(), skeleton))
            return nullptr;
        *ppSkeleton = skeleton;
        return mesh;
    }

    static Job* JobOf(RenderObject_Mesh* mesh) { return static_cast<Job*>(mesh->mpSkeletonJob); }
    static void WaitFor(Job* job)
    {
        if (job != nullptr && JobScheduler::Get() != nullptr)
            JobScheduler::Get()->Wait(JobHandleBase(job));
    }

    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    std::vector<HandleBase> mCached;
};

TEST_F(SkeletonAnimationJobTest, TwoFullCallsInOneFrameWorkOnce)
{
    SkeletonInstance* skeleton = nullptr;
    RenderObject_Mesh* mesh = AddSkinned("Once", &skeleton);
    ASSERT_NE(mesh, nullptr);
    FrameTimer::Advance(0.016f);
    const int32_t frame = FrameTimer::GetFrameNumber();
    mesh->_UpdateSkeletonAnimation(false, false, mHeap);
    EXPECT_EQ(skeleton->mLastUpdateFrame, frame);
    EXPECT_TRUE(skeleton->mbFullPose);
    EXPECT_EQ(mesh->mLastSkeletonFrame, frame);

    // A second update of the same frame would stamp the instance again.
    skeleton->mLastUpdateFrame = -7;
    mesh->_UpdateSkeletonAnimation(false, false, mHeap);
    mesh->_UpdateSkeletonAnimation(true, false, mHeap);
    EXPECT_EQ(skeleton->mLastUpdateFrame, -7);

    FrameTimer::Advance(0.016f);
    mesh->_UpdateSkeletonAnimation(false, false, mHeap);
    EXPECT_EQ(skeleton->mLastUpdateFrame, frame + 1);
}

TEST_F(SkeletonAnimationJobTest, PartialRequestsAreFullWithoutCulling)
{
    struct Case
    {
        bool culling;
        bool fullPose;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(testing::Message() << "culling " << c.culling);
        SkeletonInstance* skeleton = nullptr;
        RenderObject_Mesh* mesh = AddSkinned(c.culling ? "Culled" : "NotCulled", &skeleton);
        ASSERT_NE(mesh, nullptr);
        mesh->mbCulling = c.culling;
        FrameTimer::Advance(0.016f);
        const int32_t frame = FrameTimer::GetFrameNumber();
        mesh->_UpdateSkeletonAnimation(true, false, mHeap);
        EXPECT_EQ(skeleton->mLastUpdateFrame, frame);
        EXPECT_EQ(skeleton->mbFullPose, c.fullPose);
        EXPECT_EQ(mesh->mLastPartialSkeletonFrame, frame);
        EXPECT_EQ(mesh->mLastSkeletonFrame == frame, c.fullPose);
    }
}

TEST_F(SkeletonAnimationJobTest, PartialThenFullMakesASecondJobAfterTheFirst)
{
    const SkeletonTestScheduler scheduling;
    ASSERT_NE(JobScheduler::Get(), nullptr);
    SkeletonInstance* skeleton = nullptr;
    RenderObject_Mesh* mesh = AddSkinned("Twice", &skeleton);
    ASSERT_NE(mesh, nullptr);
    FrameTimer::Advance(0.016f);
    const int32_t frame = FrameTimer::GetFrameNumber();
    mesh->_UpdateSkeletonAnimation(true, true, mHeap);
    Job* partialJob = JobOf(mesh);
    ASSERT_NE(partialJob, nullptr);
    WaitFor(partialJob);
    EXPECT_FALSE(skeleton->mbFullPose);
    EXPECT_NE(mesh->mLastSkeletonFrame, frame);
    // Asked again partially: nothing new.
    mesh->_UpdateSkeletonAnimation(true, true, mHeap);
    EXPECT_EQ(JobOf(mesh), partialJob);

    mesh->_UpdateSkeletonAnimation(false, true, mHeap);
    Job* fullJob = JobOf(mesh);
    ASSERT_NE(fullJob, nullptr);
    EXPECT_NE(fullJob, partialJob);
    // A synchronous call of the same frame waits for the job queued before it.
    mesh->_UpdateSkeletonAnimation(false, false, mHeap);
    EXPECT_TRUE(fullJob->IsFinished());
    EXPECT_TRUE(skeleton->mbFullPose);
    EXPECT_EQ(mesh->mLastSkeletonFrame, frame);
}

TEST_F(SkeletonAnimationJobTest, FullJobWaitsForThePartialJobOfItsFrame)
{
    const SkeletonTestScheduler scheduling;
    JobScheduler* scheduler = JobScheduler::Get();
    ASSERT_NE(scheduler, nullptr);
    SkeletonInstance* skeleton = nullptr;
    RenderObject_Mesh* mesh = AddSkinned("Gated", &skeleton);
    ASSERT_NE(mesh, nullptr);
    FrameTimer::Advance(0.016f);
    mesh->_UpdateSkeletonAnimation(true, true, mHeap);
    WaitFor(JobOf(mesh));
    // The frame's partial job is still running when the full update is asked for.
    GateJob gate;
    const JobHandleBase gateHandle = scheduler->EnqueueJob(JobHandleBase(), &gate);
    mesh->mpSkeletonJob = static_cast<Job*>(&gate);
    mesh->_UpdateSkeletonAnimation(false, true, mHeap);
    Job* fullJob = JobOf(mesh);
    ASSERT_NE(fullJob, &gate);
    ASSERT_NE(fullJob, nullptr);
    // Held back by its dependency: neither queued, taken nor finished.
    EXPECT_EQ(fullJob->status.load() & (eJobStatus_Queued | eJobStatus_Taken), 0u);
    EXPECT_FALSE(fullJob->IsFinished());
    gate.Open();
    WaitFor(fullJob);
    EXPECT_TRUE(gate.IsFinished());
    EXPECT_TRUE(skeleton->mbFullPose);
}

TEST_F(SkeletonAnimationJobTest, MeshWithoutSkeletonSharesItsSkinnedParentsJob)
{
    const SkeletonTestScheduler scheduling;
    SkeletonInstance* skeleton = nullptr;
    RenderObject_Mesh* parent = AddSkinned("Body", &skeleton);
    ASSERT_NE(parent, nullptr);
    RenderObject_Mesh* child = AddMeshAgent("Hat");
    ASSERT_NE(child, nullptr);
    child->mpAgent->GetNode()->SetParent(parent->mpAgent->GetNode(), false);
    FrameTimer::Advance(0.016f);
    const int32_t frame = FrameTimer::GetFrameNumber();
    child->_UpdateSkeletonAnimation(false, true, mHeap);
    ASSERT_NE(JobOf(parent), nullptr);
    EXPECT_EQ(JobOf(child), JobOf(parent));
    EXPECT_EQ(parent->mLastSkeletonFrame, frame);
    // Waiting on the child waits for the parent's pose.
    child->_UpdateSkeletonAnimation(false, false, mHeap);
    EXPECT_TRUE(JobOf(parent)->IsFinished());
    EXPECT_EQ(skeleton->mLastUpdateFrame, frame);
}

uint64_t gSkeletonTestTicks = 0;
uint64_t SkeletonTestClock()
{
    gSkeletonTestTicks += 500; // half a millisecond at a million ticks a second, every reading
    return gSkeletonTestTicks;
}

TEST_F(SkeletonAnimationJobTest, GameThreadTimeCountsAsSkeletonAnimationTime)
{
    SkeletonInstance* skeleton = nullptr;
    RenderObject_Mesh* mesh = AddSkinned("Timed", &skeleton);
    ASSERT_NE(mesh, nullptr);
    RenderObject_Mesh* bare = AddMeshAgent("Bare");
    ASSERT_NE(bare, nullptr);
    FrameTimer::Advance(0.016f);
    const int32_t frame = FrameTimer::GetFrameNumber();
    SetEngineClockSource(&SkeletonTestClock, 1000000);
    mesh->_UpdateSkeletonAnimation(false, false, mHeap);
    const double once = GetSkeletonAnimationMilliseconds(frame);
    // Without a skeleton nothing is timed.
    bare->_UpdateSkeletonAnimation(false, false, mHeap);
    const double after = GetSkeletonAnimationMilliseconds(frame);
    SetEngineClockSource(nullptr, 0);
    EXPECT_DOUBLE_EQ(once, 0.5);
    EXPECT_EQ(after, once);
    EXPECT_EQ(GetSkeletonAnimationMilliseconds(frame + 1), 0.0);
}

TEST_F(SkeletonAnimationJobTest, BoneBoundsSkipJointsMissingFromThePaletteMap)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Bounds");
    ASSERT_NE(mesh, nullptr);
    auto* d3dMesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
    HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("bone_bounds.d3dmesh")), d3dMesh,
                                                      GetMetaClassDescription<D3DMesh>());
    mCached.push_back(record);
    DCArray<QXMeshBonePaletteEntry> palette;
    const float radii[4] = {0.5f, 1.0f, 2.0f, 3.0f};
    const int32_t vertices[4] = {10, 10, 0, 10}; // the third bone skins no vertex
    for (int32_t e = 0; e < 4; ++e)
    {
        QXMeshBonePaletteEntry entry;
        entry.mBoundingSphere = Sphere(Vector3(1.0f, 0.0f, 0.0f), radii[e]);
        entry.mNumVerts = vertices[e];
        palette.Push(entry);
    }
    d3dMesh->mMeshData.mBonePalettes.Push(palette);

    MeshInstance instance;
    instance.mhD3DMesh = Handle<D3DMesh>(record.GetHandleObjectInfo());
    MeshBonePaletteInstance map;
    for (int32_t joint : {0, 1, 1, -1}) // the last bone's joint is missing
        map.mBoneIndices.Push(joint);
    instance.mBonePaletteInstances.Push(map);

    SkeletonInstance skeleton;
    skeleton.mNodes.AddDefault();
    skeleton.mNodes.AddDefault();
    skeleton.mpSkinningMatrices = static_cast<Matrix4*>(MainHeap::Alloc(2 * sizeof(Matrix4), 16));
    ASSERT_NE(skeleton.mpSkinningMatrices, nullptr);
    skeleton.mbOwnsSkinningMatrices = true;
    new (&skeleton.mpSkinningMatrices[0]) Matrix4();
    new (&skeleton.mpSkinningMatrices[1]) Matrix4();
    skeleton.mpSkinningMatrices[0].m[3][1] = 10.0f; // joint 0 moves up by 10
    skeleton.mpSkinningMatrices[1].m[0][0] = 2.0f;  // joint 1 doubles x
    skeleton.mpSkinningMatrices[1].m[3][2] = -5.0f; // and moves back by 5

    BoundingBox box;
    box.SetEmpty();
    EXPECT_EQ(mesh->ExtendBoundsByBones(instance, &skeleton, box), 2);
    // Entry 0: centre (1, 10, 0), radius 0.5; entry 1: centre (2, 0, -5), radius 1.
    EXPECT_EQ(box.mMin.x, 0.5f);
    EXPECT_EQ(box.mMax.x, 3.0f);
    EXPECT_EQ(box.mMin.y, -1.0f);
    EXPECT_EQ(box.mMax.y, 10.5f);
    EXPECT_EQ(box.mMin.z, -6.0f);
    EXPECT_EQ(box.mMax.z, 0.5f);

    // A joint index past the skeleton's counts as missing; without palettes nothing contributes.
    instance.mBonePaletteInstances[0].mBoneIndices[1] = 9;
    BoundingBox second;
    second.SetEmpty();
    EXPECT_EQ(mesh->ExtendBoundsByBones(instance, &skeleton, second), 1);
    instance.mBonePaletteInstances.Truncate(0);
    EXPECT_EQ(mesh->ExtendBoundsByBones(instance, &skeleton, second), 0);
}

} // namespace
