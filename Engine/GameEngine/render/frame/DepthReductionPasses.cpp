#include "render/frame/PostEffectPasses.h"

#include "core/memory/LinearHeap.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameTargets.h"
#include "render/config/RenderTargetTable.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"

namespace
{
// The depth range the reduction ends with: six floats.
constexpr uint32_t kDepthRangeWords = 6;
constexpr uint32_t kDepthRangeStride = 4;
constexpr uint32_t kDepthRangeResultUsage = 4;  // written by the GPU
constexpr uint32_t kDepthRangeStagingUsage = 5; // read back by the CPU
constexpr int32_t kDepthRangeBufferParameter = 38;
// The reduction targets: four 16-bit channels.
constexpr int32_t kDepthReductionTargetUsage = 14;
// The depth buffer's depth plane.
constexpr uint32_t kDepthBufferMipSlice = 2;

Ptr<QXGFXBuffer> MakeDepthRangeBuffer(uint32_t bufferUsage, uint32_t resourceUsage)
{
    Ptr<QXGFXBuffer> buffer(CreateGFXBufferWithStride(bufferUsage, kDepthRangeWords, kDepthRangeStride, resourceUsage));
    if (!buffer)
        return buffer;
    const float zeros[kDepthRangeWords] = {};
    if (!buffer->Upload(kDepthRangeWords, zeros))
        buffer = nullptr;
    return buffer;
}

struct DepthRangeCopy
{
    QXGFXBuffer* mpResult;
    QXGFXBuffer* mpStaging;
};

// Render thread, after the last reduction pass: the result goes to this frame's staging copy.
void CopyDepthRangeToStaging(RenderView&, uint32_t, void* data)
{
    auto* copy = static_cast<DepthRangeCopy*>(data);
    const uint32_t fence = copy->mpResult->GetLastGPUFence() > copy->mpStaging->GetLastGPUFence()
                               ? copy->mpResult->GetLastGPUFence()
                               : copy->mpStaging->GetLastGPUFence();
    copy->mpStaging->CopyFrom(*copy->mpResult, fence);
}

uint32_t GroupCount(int32_t size, uint32_t group)
{
    const uint32_t step = group != 0 ? group : 1;
    const uint32_t count = (static_cast<uint32_t>(size) + step - 1) / step;
    return count != 0 ? count : 1;
}
} // namespace

void DepthRangeReadbackRing::Advance()
{
    mpReadable = mpStaging[(mWriteIndex + 1) % kStagingCount];
    mWriteIndex = (mWriteIndex + 1) % kStagingCount;
}

bool RenderDepthReduction(RenderView& view, RenderFrameTargets& targets, DepthRangeReadbackRing& ring,
                          int32_t inputTarget)
{
    RenderTargetDesc inputDesc;
    if (!targets.GetTargetDesc(inputTarget, inputDesc))
        return false;
    int32_t width = 0;
    int32_t height = 0;
    targets.GetMipSize(inputTarget, 0, width, height);

    PostEffectProgramInfo first;
    PostEffectProgramInfo next;
    PostEffectProgramInfo last;
    if (!GetPostEffectProgram(view, FindEffectTypeNamed("CS_DepthReduction_Pass0"), 0, 0, first) ||
        !GetPostEffectProgram(view, FindEffectTypeNamed("CS_DepthReduction_PassN"), 0, 0, next) ||
        !GetPostEffectProgram(view, FindEffectTypeNamed("CS_DepthReduction_PassFinal"), 0, 0, last))
        return false;
    const uint32_t groupX = first.mGroupSize[0];
    const uint32_t groupY = first.mGroupSize[1];

    if (!ring.mpResult)
        ring.mpResult = MakeDepthRangeBuffer(eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_ShaderResource,
                                             kDepthRangeResultUsage);
    if (!ring.mpResult)
        return false;
    Ptr<QXGFXBuffer>& staging = ring.Current();
    if (!staging)
        staging = MakeDepthRangeBuffer(0, kDepthRangeStagingUsage);
    if (!staging)
        return false;

    RenderViewParams subParams;
    subParams.mpCamera = view.mParams.mpCamera;
    subParams.mViewKind = 8;
    RenderView* sub = view.AddSubView(RenderSubViewOptions{1, 1, 0}, subParams);
    if (sub == nullptr)
        return false;
    sub->SetName("ComputeDepthReduction");
    LinearHeap& heap = *sub->mpHeap;

    RenderPass* lastPass = nullptr;
    int32_t previous = inputTarget;
    for (int32_t i = 0; width > 1 || height > 1; ++i)
    {
        RenderPassParams passParams;
        passParams.mWidth = width;
        passParams.mHeight = height;
        RenderPass* pass = sub->AddPass(passParams, targets);
        DispatchCall* dispatch = pass != nullptr ? pass->NewDispatch() : nullptr;
        if (dispatch == nullptr)
            return false;
        pass->SetName("ComputeDepthReduction Pass%d", i);
        dispatch->mThreadCounts[0] = static_cast<uint32_t>(width);
        dispatch->mThreadCounts[1] = static_cast<uint32_t>(height);
        dispatch->mThreadCounts[2] = 1;

        const int32_t nextWidth = static_cast<int32_t>(GroupCount(width, groupX));
        const int32_t nextHeight = static_cast<int32_t>(GroupCount(height, groupY));
        PostEffectBindingTable table;
        table.BindTarget(kPostEffectInputParameter, previous, 0);
        pass->AddTargetDependency(targets, previous);
        if (i == 0)
        {
            table.BindTarget(kPostEffectInputParameter + 1, eRenderTargetID_DepthBuffer, kDepthBufferMipSlice);
            pass->AddTargetDependency(targets, eRenderTargetID_DepthBuffer);
        }
        int32_t output = -1;
        if (nextWidth > 1 || nextHeight > 1)
        {
            dispatch->mpProgramSet = (i == 0 ? first : next).mpProgram;
            RenderTargetDesc desc;
            desc.mWidth = nextWidth;
            desc.mHeight = nextHeight;
            desc.mUsage = kDepthReductionTargetUsage;
            desc.mResourceUsage = eResourceUsage_UnorderedAccessTarget;
            output = targets.AddTarget(desc);
            if (output < 0)
                return false;
            targets.SetTargetName(output, "DepthReduction Target%d", i);
            table.BindTarget(kPostEffectOutputParameter, output, 0, true);
            pass->AddTargetDependency(targets, output);
        }
        else
        {
            dispatch->mpProgramSet = last.mpProgram;
            EffectParameterGroup* result = dispatch->mParameters.AddGroupForType(heap, kDepthRangeBufferParameter);
            if (result == nullptr)
                return false;
            result->SetResourceBuffer(kDepthRangeBufferParameter, ring.mpResult);
        }
        if (!AddPostEffectBindings(dispatch->mParameters, heap, table))
            return false;
        lastPass = pass;
        previous = output;
        width = nextWidth;
        height = nextHeight;
    }
    if (lastPass == nullptr)
        return true;

    auto* copy = heap.New<DepthRangeCopy>(8);
    if (copy == nullptr)
        return false;
    copy->mpResult = ring.mpResult;
    copy->mpStaging = staging;
    if (!lastPass->AddPostPassCallback(&CopyDepthRangeToStaging, copy))
        return false;
    ring.Advance();
    return true;
}
