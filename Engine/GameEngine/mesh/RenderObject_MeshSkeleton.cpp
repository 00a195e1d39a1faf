// The mesh render object's skeleton job: once a frame the object's skeleton is posed (fully, or
// only at its root while the object is culled) after the objects it depends on, either at once or
// as a job on the frame heap, and the skinned bounding box follows the pose.
//
// The object's fields: mLastSkeletonFrame is the frame of the last full update,
// mLastPartialSkeletonFrame that of the last update of any kind, and mpSkeletonJob the Job (base
// pointer) queued in the frame of mLastPartialSkeletonFrame, or null.

#include "core/diag/EngineClock.h"
#include "core/jobs/JobScheduler.h"
#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/FrameTimer.h"
#include "mesh/RenderObject_Mesh.h"
#include "mesh/SkeletonAnimationJob.h"
#include "resources/HandleObjectInfo.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "skeleton/SkeletonInstance.h"

#include <algorithm>
#include <new>

namespace
{

RenderObject_Mesh* MeshOfNode(Node* pNode)
{
    return pNode != nullptr ? pNode->GetObjData<RenderObject_Mesh>(Symbol()) : nullptr;
}

// The mesh render object of the node's agent, else of the nearest ancestor whose agent has one.
RenderObject_Mesh* MeshOfNodeOrAncestor(Node* pNode)
{
    for (Node* node = pNode; node != nullptr; node = node->mpParent)
    {
        Agent* agent = node->GetAgent();
        if (RenderObject_Mesh* mesh = agent != nullptr ? MeshOfNode(agent->GetNode()) : nullptr)
            return mesh;
    }
    return nullptr;
}

// The handles a job waits for: a fixed room; a dependency that finds none is waited for at once,
// so that the order holds however many there are.
class DependencyList
{
public:
    DependencyList(JobHandleBase* pRoom, int32_t capacity) : mpRoom(pRoom), mCapacity(capacity) {}
    ~DependencyList()
    {
        for (int32_t i = 0; i < mCount; ++i)
            mpRoom[i].~JobHandleBase();
    }
    DependencyList(const DependencyList&) = delete;
    DependencyList& operator=(const DependencyList&) = delete;

    void Add(void* pJob)
    {
        if (pJob == nullptr)
            return;
        Job* job = static_cast<Job*>(pJob);
        if (mCount < mCapacity)
        {
            new (&mpRoom[mCount++]) JobHandleBase(job);
            return;
        }
        if (JobScheduler* scheduler = JobScheduler::Get())
            scheduler->Wait(JobHandleBase(job));
    }
    int32_t GetCount() const { return mCount; }
    JobHandleBase Combine() const { return JobHandleBase::WaitAll(mpRoom, mpRoom + mCount); }

private:
    JobHandleBase* mpRoom;
    int32_t mCapacity;
    int32_t mCount = 0;
};

} // namespace

void RenderObject_Mesh::_UpdateSkeletonAnimation(bool partial, bool async, LinearHeap& heap)
{
    const uint64_t start = GetPerformanceCounter();
    if (!mbCulling)
        partial = false;
    const int32_t frame = FrameTimer::GetFrameNumber();
    if (frame == mLastSkeletonFrame || (partial && frame == mLastPartialSkeletonFrame))
    {
        // Done this frame; a job queued earlier in it is this frame's, as the frame numbers say.
        JobScheduler* scheduler = JobScheduler::Get();
        if (!async && mpSkeletonJob != nullptr && scheduler != nullptr)
            scheduler->Wait(JobHandleBase(static_cast<Job*>(mpSkeletonJob)));
        return;
    }
    const bool newFrame = frame != mLastPartialSkeletonFrame;
    if (newFrame)
        mpSkeletonJob = nullptr; // last frame's job went with last frame's heap
    mLastPartialSkeletonFrame = frame;
    if (!partial)
        mLastSkeletonFrame = frame;

    Agent* agent = mpAgent.Get();
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    SkeletonInstance* skeleton = SkeletonInstance::FindForAgent(agent);
    if (newFrame && skeleton != nullptr)
        skeleton->UpdateActiveJoints();

    RenderObject_Mesh* parentMesh = node != nullptr ? MeshOfNodeOrAncestor(node->mpParent) : nullptr;
    if (parentMesh == this)
        parentMesh = nullptr;
    if (parentMesh != nullptr)
        parentMesh->_UpdateSkeletonAnimation(partial, async, heap);
    if (skeleton == nullptr)
    {
        if (parentMesh != nullptr)
            mpSkeletonJob = parentMesh->mpSkeletonJob;
        return;
    }

    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        SetupBonePalettes(mMeshInstanceList[i], skeleton->GetSkeletonHandle());

    int32_t sourceCount = 0;
    for (AnimationDependency* dependency = skeleton->mDependencies.GetHead(); dependency != nullptr;
         dependency = LinkedList<AnimationDependency, 0>::Next(dependency))
        ++sourceCount;
    const int32_t capacity = sourceCount + 3;
    auto* room = static_cast<JobHandleBase*>(
        heap.Alloc(static_cast<int32_t>(sizeof(JobHandleBase)) * capacity, alignof(JobHandleBase)));
    DependencyList dependencies(room, room != nullptr ? capacity : 0);
    // A partial job of this frame that this full update now follows.
    dependencies.Add(mpSkeletonJob);
    if (parentMesh != nullptr)
        dependencies.Add(parentMesh->mpSkeletonJob);

    Agent* shareAgent =
        skeleton->mShareSkeletonAgentName != Symbol() ? Agent::FindAgent(skeleton->mShareSkeletonAgentName) : nullptr;
    RenderObject_Mesh* shareMesh = shareAgent != nullptr ? MeshOfNode(shareAgent->GetNode()) : nullptr;
    if (shareMesh != nullptr && shareMesh != this)
    {
        shareMesh->_UpdateSkeletonAnimation(partial, async, heap);
        dependencies.Add(shareMesh->mpSkeletonJob);
    }
    else
    {
        for (AnimationDependency* dependency = skeleton->mDependencies.GetHead(); dependency != nullptr;
             dependency = LinkedList<AnimationDependency, 0>::Next(dependency))
        {
            Agent* source = dependency->GetDependentAgent();
            RenderObject_Mesh* sourceMesh = source != nullptr ? MeshOfNodeOrAncestor(source->GetNode()) : nullptr;
            if (sourceMesh == nullptr || sourceMesh == this)
                continue;
            sourceMesh->_UpdateSkeletonAnimation(partial, async, heap);
            dependencies.Add(sourceMesh->mpSkeletonJob);
        }
    }

    JobScheduler* scheduler = JobScheduler::Get();
    if (async && scheduler != nullptr)
    {
        // Jobs pose only their own instance: a parent agent's instance that no parent job poses is
        // brought up to date here, before any job could start updating it from a worker.
        Node* parentNode = node != nullptr ? node->mpParent : nullptr;
        Agent* parentAgent = parentNode != nullptr ? parentNode->GetAgent() : nullptr;
        SkeletonInstance* parentSkeleton =
            parentAgent != nullptr && parentAgent != agent ? SkeletonInstance::FindForAgent(parentAgent) : nullptr;
        if (parentSkeleton != nullptr && parentSkeleton != skeleton &&
            (parentMesh == nullptr || parentMesh->mpAgent.Get() != parentAgent))
            parentSkeleton->Update();

        SkeletonAnimationJob* job = heap.New<SkeletonAnimationJob>(8, this, partial);
        if (job != nullptr)
        {
            const JobHandleBase queued = dependencies.GetCount() == 0
                                             ? scheduler->EnqueueJob(JobHandleBase(), job)
                                             : scheduler->EnqueueJob(dependencies.Combine(), job);
            mpSkeletonJob = static_cast<Job*>(job);
        }
        else
        {
            // No room on the frame heap: pose now, after what it depends on.
            if (dependencies.GetCount() > 0)
                scheduler->Wait(dependencies.Combine());
            SkeletonAnimationJob now(this, partial);
            now.Run();
        }
    }
    else
    {
        if (dependencies.GetCount() > 0 && scheduler != nullptr)
            scheduler->Wait(dependencies.Combine());
        SkeletonAnimationJob now(this, partial);
        now.Run();
    }

    const double seconds = static_cast<double>(GetPerformanceCounter() - start) * GetSecondsPerCycle();
    AddSkeletonAnimationMilliseconds(frame, seconds * 1000.0);
}

int32_t RenderObject_Mesh::ExtendBoundsByBones(MeshInstance& instance, SkeletonInstance* pSkeleton, BoundingBox& box)
{
    HandleObjectInfo* info = instance.mhD3DMesh.GetHandleObjectInfo();
    if (pSkeleton == nullptr || info == nullptr || !info->IsLoaded() || instance.mBonePaletteInstances.GetSize() == 0)
        return 0;
    // Read without loading or stamping: this runs on job workers.
    const auto* mesh = static_cast<const D3DMesh*>(info->GetObject());
    // A sharing instance reads its source's matrices: their count is the source's.
    const SkeletonInstance* matrixOwner =
        pSkeleton->mbOwnsSkinningMatrices ? pSkeleton : pSkeleton->mpMatrixSource.Get();
    const Matrix4* matrices = pSkeleton->GetSkinningMatrices();
    if (mesh == nullptr || matrices == nullptr || matrixOwner == nullptr)
        return 0;
    const int32_t jointCount = matrixOwner->GetJointCount();
    const QXMeshData& data = mesh->mMeshData;
    const int32_t palettes = std::min(instance.mBonePaletteInstances.GetSize(), data.mBonePalettes.GetSize());
    int32_t contributed = 0;
    for (int32_t p = 0; p < palettes; ++p)
    {
        const DCArray<QXMeshBonePaletteEntry>& entries = data.mBonePalettes[p];
        const DCArray<int32_t>& joints = instance.mBonePaletteInstances[p].mBoneIndices;
        for (int32_t e = 0; e < entries.GetSize(); ++e)
        {
            const QXMeshBonePaletteEntry& entry = entries[e];
            const int32_t joint = e < joints.GetSize() ? joints[e] : -1;
            if (entry.mNumVerts <= 0 || joint < 0 || joint >= jointCount)
                continue;
            const Matrix4& m = matrices[joint];
            const Vector3& c = entry.mBoundingSphere.mCenter;
            const float r = entry.mBoundingSphere.mRadius;
            const Vector3 moved(c.x * m.m[0][0] + c.y * m.m[1][0] + c.z * m.m[2][0] + m.m[3][0],
                                c.x * m.m[0][1] + c.y * m.m[1][1] + c.z * m.m[2][1] + m.m[3][1],
                                c.x * m.m[0][2] + c.y * m.m[1][2] + c.z * m.m[2][2] + m.m[3][2]);
            box.mMin = Vector3(std::min(box.mMin.x, moved.x - r), std::min(box.mMin.y, moved.y - r),
                               std::min(box.mMin.z, moved.z - r));
            box.mMax = Vector3(std::max(box.mMax.x, moved.x + r), std::max(box.mMax.y, moved.y + r),
                               std::max(box.mMax.z, moved.z + r));
            ++contributed;
        }
    }
    return contributed;
}
