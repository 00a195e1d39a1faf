#include "render/GFXPlatform.h"

#include "core/jobs/JobScheduler.h"
#include "os/BackOff.h"
#include "render/GPUMemoryStats.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXPlatformInputLayout.h"
#include "render/d3d11/GFXPlatformInputLayouts.h"
#include "render/d3d11/GFXPlatformObject.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/d3d11/GFXPlatformShaders.h"

#include <cstddef>
#include <type_traits>

namespace
{
// Set by this back end whatever the device: what HasCapability answers before a context exists.
constexpr uint32_t kFixedCapabilityBits =
    (1u << 0) | (1u << 3) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 10);

// Handed out without a context. A caller may still account into it, so it is zeroed at every hand
// out: what it reads is always the zero block.
GPUMemoryStats& ZeroMemoryStats()
{
    static GPUMemoryStats sZero;
    sZero.Clear();
    return sZero;
}
} // namespace

bool StartGFXPlatform()
{
    if (!CreateGFXPlatformContext())
        return false;
    ApplyGFXPlatformJobLimit();
    return true;
}

void ApplyGFXPlatformJobLimit()
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (context != nullptr && (context->mCapabilityBits & 1u) != 0)
        if (JobScheduler* scheduler = JobScheduler::Get())
            scheduler->SetSecondaryJobLimit(static_cast<int32_t>(context->mSecondaryJobLimit));
}

void StopGFXPlatform()
{
    if (GetGFXPlatformContext() != nullptr)
        DestroyGFXPlatformContext();
}

void InitGFXPlatformContextBase(GFXPlatformContext_DX11& context)
{
    context.mCapabilityBits = 0;
    context.mSecondaryJobLimit = 0;
    context.mMemoryStats.Clear();
    context.mFrameFence = 0;
    context.mbRecordingFrame = 0;
    FillVertexFormatTables(context.mVertexSemantics, context.mVertexFormats);
}

void BeginFrameRecording()
{
    if (GFXPlatformContext_DX11* context = GetGFXPlatformContext())
    {
        context->mbRecordingFrame = 1;
        context->PrepareFrame();
    }
}

void EndFrameRecording()
{
    if (GFXPlatformContext_DX11* context = GetGFXPlatformContext())
    {
        context->mbRecordingFrame = 0;
        context->FinishFrame();
    }
}

bool IsRecordingFrame()
{
    const GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    return context != nullptr && context->mbRecordingFrame != 0;
}

GFXPlatformContext_DX11* GetPlatformContext()
{
    return GetGFXPlatformContext();
}

bool RenderDevice::HasCapability(int32_t bit)
{
    if (bit < 0 || bit >= 32)
        return false;
    const GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    const uint32_t bits = context != nullptr ? context->mCapabilityBits : kFixedCapabilityBits;
    return (bits & (1u << bit)) != 0;
}

uint32_t GetGPUFrameFence()
{
    const GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    return context != nullptr ? context->mFrameFence : 0;
}

uint32_t GetCompletedGPUFence(bool flush)
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    return context != nullptr ? context->GetFenceValue(flush) : 0;
}

bool IsGPUFenceComplete(uint32_t fence, bool flush)
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (context == nullptr || fence >= context->mFrameFence)
        return true;
    return context->GetFenceValue(flush) >= fence;
}

void WaitForGPUFence(uint32_t fence)
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (context == nullptr || fence >= context->mFrameFence)
        return;
    for (uint32_t attempt = 0; context->GetFenceValue(true) < fence; ++attempt)
        os::BackOff(attempt);
}

GPUMemoryStats& GetGPUMemoryStats()
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    return context != nullptr ? context->mMemoryStats : ZeroMemoryStats();
}

uint32_t GetPlatformObjectBytes(const GFXPlatformObject* record)
{
    return record != nullptr ? record->mMemory.mSize : 0;
}

void ReleasePlatformShader(GFXPlatformShader* shader)
{
    DeletePlatformShader(shader);
}

void ReleasePlatformProgram(GFXPlatformProgram* program)
{
    DeletePlatformProgram(program);
}

void ReleasePlatformInputLayout(GFXPlatformInputLayout* layout)
{
    DeletePlatformInputLayout(layout);
}

void GFXPlatformObject::ReleaseDeviceObject(GFXPlatformBuffer* buffer)
{
    DeletePlatformBuffer(buffer);
}

namespace
{
// Every record starts with its head, so the head's address is the record's.
template <class Record>
Record* RecordOf(GFXPlatformObject* head)
{
    static_assert(std::is_standard_layout_v<Record>);
    static_assert(offsetof(Record, mObject) == 0);
    return reinterpret_cast<Record*>(head);
}
} // namespace

void ReleasePlatformObject(GFXPlatformObject* record)
{
    if (record == nullptr)
        return;
    switch (record->mKind)
    {
    case eGFXPlatformObject_Shader: ReleasePlatformShader(RecordOf<GFXPlatformShader>(record)); break;
    case eGFXPlatformObject_Program: ReleasePlatformProgram(RecordOf<GFXPlatformProgram>(record)); break;
    case eGFXPlatformObject_Buffer: GFXPlatformObject::ReleaseDeviceObject(RecordOf<GFXPlatformBuffer>(record)); break;
    case eGFXPlatformObject_InputLayout: ReleasePlatformInputLayout(RecordOf<GFXPlatformInputLayout>(record)); break;
    default: break;
    }
}

bool ReadBackBuffer(void* destination, uint32_t bytes, GFXPlatformBuffer* buffer)
{
    GFXPlatformBufferRead read;
    read.mpCallback = &CopyMappedBytes;
    read.mpDestination = destination;
    read.mSize = bytes;
    return MapBufferRead(buffer, read);
}
