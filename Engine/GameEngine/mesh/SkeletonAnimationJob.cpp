#include "mesh/SkeletonAnimationJob.h"

#include "core/geometry/BoundingBox.h"
#include "mesh/RenderObject_Mesh.h"
#include "scene/agent/Agent.h"
#include "skeleton/SkeletonInstance.h"

namespace
{

// Written by the game thread only.
int32_t gStatsFrame = -1;
double gStatsMilliseconds = 0.0;

const Symbol& RootJointName()
{
    static const Symbol sRoot("root");
    return sRoot;
}

} // namespace

SkeletonAnimationJob::SkeletonAnimationJob(RenderObject_Mesh* pObject, bool partial)
    : Job(eJobFlag_NotCounted, 1), mpObject(pObject), mbPartial(partial)
{
}

Job* SkeletonAnimationJob::Execute(JobWorker*)
{
    Run();
    return nullptr;
}

void SkeletonAnimationJob::Run()
{
    SkeletonInstance* skeleton = SkeletonInstance::FindForAgent(mpObject->mpAgent.Get());
    if (skeleton != nullptr)
    {
        SklNodeData* root = mbPartial ? skeleton->FindNodeData(RootJointName()) : nullptr;
        const Transform before = root != nullptr ? root->GetNode().mLocalXform : Transform();
        skeleton->UpdateForced(mbPartial, false);
        if (mbPartial)
        {
            if (root != nullptr)
            {
                const Transform delta = Transform::Relative(root->GetNode().mLocalXform, before);
                mpObject->mSkeletonBoundingBox.TransformCorners(delta, mpObject->mSkeletonBoundingBox);
            }
        }
        else
        {
            BoundingBox box;
            box.SetEmpty();
            int32_t contributed = 0;
            for (int32_t i = 0; i < mpObject->mMeshInstanceList.GetSize(); ++i)
                contributed += mpObject->ExtendBoundsByBones(mpObject->mMeshInstanceList[i], skeleton, box);
            if (contributed > 0)
                mpObject->mSkeletonBoundingBox = box;
        }
    }
    SetState(eJobState_Success);
}

double GetSkeletonAnimationMilliseconds(int32_t frame)
{
    return frame == gStatsFrame ? gStatsMilliseconds : 0.0;
}

void AddSkeletonAnimationMilliseconds(int32_t frame, double milliseconds)
{
    if (frame != gStatsFrame)
    {
        gStatsFrame = frame;
        gStatsMilliseconds = 0.0;
    }
    gStatsMilliseconds += milliseconds;
}
