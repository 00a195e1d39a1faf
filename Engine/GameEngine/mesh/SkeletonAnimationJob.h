#pragma once

// The job that poses a mesh render object's skeleton for a frame and makes the object's skinned
// bounding box follow the pose. A partial job (the object is culled) moves the box with the
// skeleton's "root" joint only; a full job grows a new box from the bone bounds of every mesh
// instance. Jobs live on the frame heap: they are not reference counted, and their memory goes
// with the heap.
//
// The body runs on a job worker or inline; it writes only the skeleton instance's pose and
// matrices and the object's skinned bounding box, which the game thread reads only after it has
// waited for the job.

#include <cstdint>

#include "core/jobs/Job.h"

class RenderObject_Mesh;

class SkeletonAnimationJob final : public Job
{
public:
    SkeletonAnimationJob(RenderObject_Mesh* pObject, bool partial);

    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }
    // The job body.
    void Run();

    RenderObject_Mesh* mpObject;
    bool mbPartial;
};

// Milliseconds the game thread spent in skeleton animation set-up during `frame` (0 for any
// other frame than the last one that spent time).
double GetSkeletonAnimationMilliseconds(int32_t frame);
// Adds to the frame's skeleton animation time; a new frame starts from 0.
void AddSkeletonAnimationMilliseconds(int32_t frame, double milliseconds);
