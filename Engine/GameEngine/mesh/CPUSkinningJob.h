#pragma once

// The per-frame CPU skinning of a mesh level of detail: the output vertex buffer, made once per
// mesh instance inside the instance's vertex state of the level of detail, and the job that fills
// this frame's contents of it from the source vertices and the frame's bone matrices. The job and
// its bone palette live on the frame's linear heap and die with it; the job holds a reference on
// the skinning data so that the data outlives every job that may still read it.
//
// Main thread, except the job's Execute, which runs on a job worker (or inline) and writes only
// its own output range; the frame's GPU updates wait for it.

#include <cstdint>

#include "core/jobs/Job.h"
#include "core/object/Ptr.h"
#include "mesh/CPUSkinning.h"

class QXGFXVertexState;
class RenderFrameUpdateList;
struct Matrix4;
struct MeshCPUSkinningInstance;

class QXMeshCPUSkinningJob final : public Job
{
public:
    // Not reference counted: its memory belongs to the frame heap, which destroys it.
    QXMeshCPUSkinningJob();

    // Runs the kernel of each entry's bone count over the entries in order.
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

    Ptr<QXMeshCPUSkinningData> mpSkinningData;
    const Matrix4* mpBonePalette = nullptr;
    uint8_t* mpOutput = nullptr;
    uint32_t mOutputStride = 0;
    const CPUSkinningKernel* mKernels = nullptr;
};

// Adds the output vertex buffer to `lodState` (the mesh instance's own state of the level of
// detail, vertexCount vertices): a position {3, position, 0}, then {25, normal, 0}, {25, tangent, 0}
// and {25, normal, 1} for the data's vertex stream bits 3, 4 and 5. The record keeps a reference on
// the buffer in place of the previous one and is marked with output formats 3 and 25. Data that no
// kernel can skin into that buffer is refused with a report: the record then holds no buffer, and
// the level of detail is not to be drawn. False then, or when the buffer could not be made.
bool CreateCPUSkinningVertexState(MeshCPUSkinningInstance& record, QXGFXVertexState& lodState, uint32_t vertexCount,
                                  const QXMeshCPUSkinningData& data);

// Queues this frame's skinning of the level of detail into the record's output buffer. With bones
// (the record's bone map: the pose's matrix index of each palette bone; negative, or past
// poseMatrixCount, gives the identity) the palette and the job come from the frame heap and the
// frame waits for the job before its GPU updates are applied; the job runs on the job scheduler
// when it has more than one worker group, else at once. With no bones, a record not yet prepared
// only has its buffer kept for this frame. False, with a report and the record's buffer dropped,
// when the data does not fit the palette or the buffer; false without a report when the record has
// no buffer (refused earlier) or the frame heap is out of memory.
bool QueueCPUSkinningJob(RenderFrameUpdateList& list, MeshCPUSkinningInstance& record, QXGFXVertexState& lodState,
                         const Matrix4* poseMatrices, int32_t poseMatrixCount, QXMeshCPUSkinningData& data);
