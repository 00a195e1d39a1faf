#include "mesh/CPUSkinningJob.h"

#include <cstring>

#include "core/diag/Diagnostics.h"
#include "core/jobs/JobScheduler.h"
#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "mesh/MeshInstanceRecords.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderFrameUpdateList.h"
#include "render/materials/GFXPlatformFormat.h"

namespace
{

// The output is rewritten by the CPU every frame.
constexpr uint32_t kCPUWrittenUsage = 2;
constexpr int32_t kJobClass = 1;

// The output attributes and their count for the data's vertex stream bits.
uint32_t BuildOutputAttributes(const QXMeshCPUSkinningData& data, GFXPlatformVertexAttributeDesc (&descs)[4])
{
    uint32_t count = 0;
    descs[count++] = {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0};
    if (data.mVertexStreams.Test(3))
        descs[count++] = {eGFXPlatformFormat_SN16x4, eGFXPlatformAttribute_Normal, 0};
    if (data.mVertexStreams.Test(4))
        descs[count++] = {eGFXPlatformFormat_SN16x4, eGFXPlatformAttribute_Tangent, 0};
    if (data.mVertexStreams.Test(5))
        descs[count++] = {eGFXPlatformFormat_SN16x4, eGFXPlatformAttribute_Normal, 1};
    return count;
}

bool Refuse(MeshCPUSkinningInstance& record, const char* reason)
{
    record.mpOutputBuffer = nullptr;
    return RefuseData("CPUSkinning", "CPU skinning refused: %s; the level of detail is not drawn", reason);
}

} // namespace

QXMeshCPUSkinningJob::QXMeshCPUSkinningJob() : Job(eJobFlag_NotCounted, kJobClass) {}

Job* QXMeshCPUSkinningJob::Execute(JobWorker*)
{
    if (mpSkinningData)
        RunCPUSkinning(*mpSkinningData, mKernels, mpBonePalette, mpOutput, mOutputStride);
    SetState(eJobState_Success);
    return nullptr;
}

bool CreateCPUSkinningVertexState(MeshCPUSkinningInstance& record, QXGFXVertexState& lodState, uint32_t vertexCount,
                                  const QXMeshCPUSkinningData& data)
{
    GFXPlatformVertexAttributeDesc descs[4];
    const uint32_t count = BuildOutputAttributes(data, descs);
    // Every output attribute is 12 or 8 bytes, so the buffer's stride is their plain sum. The
    // palette is not known yet: its bounds are checked when a job is queued.
    const uint32_t stride = 12u + 8u * (count - 1);
    if (const char* reason = CheckCPUSkinningData(data, UINT32_MAX, stride, vertexCount))
        return Refuse(record, reason);
    QXGFXBuffer* buffer = lodState.AddVertexBuffer(vertexCount, descs, count, kCPUWrittenUsage, false);
    if (buffer == nullptr)
    {
        record.mpOutputBuffer = nullptr;
        return false;
    }
    record.mpOutputBuffer = Ptr<QXGFXResource>(buffer);
    record.mPositionFormat = kCPUSkinningPositionFormat;
    record.mNormalFormat = kCPUSkinningOutputNormalFormat;
    record.mSkinState = 0;
    return true;
}

bool QueueCPUSkinningJob(RenderFrameUpdateList& list, MeshCPUSkinningInstance& record, QXGFXVertexState& lodState,
                         const Matrix4* poseMatrices, int32_t poseMatrixCount, QXMeshCPUSkinningData& data)
{
    QXGFXBuffer* buffer = static_cast<QXGFXBuffer*>(record.mpOutputBuffer.Get());
    if (buffer == nullptr)
        return false;
    const int32_t boneCount = record.mBoneMap.GetSize();
    if (boneCount <= 0)
    {
        if (record.mSkinState == 0)
        {
            list.AddBufferDependency(buffer);
            record.mSkinState = 1;
        }
        return true;
    }

    const CPUSkinningKernel* kernels =
        SelectCPUSkinningKernels(data.mPositionFormat, data.mWeightFormat, data.mNormalFormat, data.mNormalCount,
                                 record.mPositionFormat, record.mNormalFormat);
    if (kernels == nullptr)
        return Refuse(record, "no kernel for its vertex formats or normal count");
    if (const char* reason =
            CheckCPUSkinningData(data, static_cast<uint32_t>(boneCount), buffer->mStride, buffer->mCount))
        return Refuse(record, reason);

    LinearHeap* heap = list.GetHeap();
    if (heap == nullptr)
        return false;
    Matrix4* palette = static_cast<Matrix4*>(heap->Alloc(static_cast<int32_t>(sizeof(Matrix4)) * boneCount, 16));
    if (palette == nullptr)
        return false;
    for (int32_t i = 0; i < boneCount; ++i)
    {
        const int32_t index = record.mBoneMap[i];
        if (index >= 0 && index < poseMatrixCount && poseMatrices != nullptr)
            std::memcpy(&palette[i], &poseMatrices[index], sizeof(Matrix4));
        else
            palette[i] = Matrix4();
    }

    uint8_t* output = static_cast<uint8_t*>(list.UpdateBufferContents(&lodState, buffer, 0));
    if (output == nullptr)
        return false;
    QXMeshCPUSkinningJob* job = heap->New<QXMeshCPUSkinningJob>(16);
    if (job == nullptr)
        return false;
    job->mpSkinningData = Ptr<QXMeshCPUSkinningData>(&data);
    job->mpBonePalette = palette;
    job->mpOutput = output;
    job->mOutputStride = buffer->mStride;
    job->mKernels = kernels;

    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler != nullptr && scheduler->GetGroupCount() > 1)
    {
        const JobHandleBase handle = SubmitJob(job);
        list.WaitForJob(handle, true);
    }
    else
    {
        job->Execute(nullptr);
    }
    record.mSkinState = 1;
    return true;
}
