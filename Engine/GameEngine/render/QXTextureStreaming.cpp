// Bringing a loaded texture's surfaces onto the device: the renderer says how many surfaces it needs
// (required) and would like (requested); the stored regions are read smallest mip first, in batches
// of at least one region that stop at 64 KiB or at the goal, each batch one asynchronous read whose
// completion (callback queue 1: the render thread, or a thread waiting on the token) uploads its
// regions and may start the next batch. The texture quality drops the largest mips of most types.
//
// The device texture holds the smallest mips the first batch needs. A later request for more mips
// than it holds makes it again with the longer chain and streams the regions again from the first,
// so a texture asked for more detail never stays at the lower one.

#include "render/QXTexture.h"

#include "core/diag/Diagnostics.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/AsyncHeap.h"
#include "core/thread/FrameTimer.h"
#include "d3d11/HandedOverWork.h"
#include "render/RenderThread.h"
#include "render/TextureRequestHooks.h"
#include "render/config/RenderDevice.h"
#include "streams/DataStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
std::atomic<int32_t> gTextureQuality{0};
std::atomic<int32_t> gTextureFrameNumber{0};

// Counts of required and requested surfaces only grow while the device has this feature.
constexpr int32_t kGrowingRequestsFeature = 7;
constexpr uint32_t kBatchBytes = 65536;
constexpr int32_t kStreamingQueue = 1;

bool KeepsAllMips(int32_t type)
{
    return type == eTxSDFDetailMap || type == eTxEnvMap || type == eTxToonLookup ||
           type == eTxPrefilteredEnvCubeMapHDR || type == eTxPrefilteredEnvCubeMapHDRScaled;
}

// Runs when the read ends, so its uploads fall among the render thread's calls where the scheduler
// puts them.
void RegionsLoaded(void* texture)
{
    const d3d11choice::HandedOverWork handedOver;
    static_cast<QXTexture*>(texture)->OnRegionsLoaded();
}

uint32_t SurfacesFor(uint32_t faces, float mips)
{
    return faces * static_cast<uint32_t>(std::floor(mips));
}
} // namespace

void SetTextureQuality(int32_t quality)
{
    gTextureQuality.store(quality, std::memory_order_relaxed);
}

int32_t GetTextureQuality()
{
    return gTextureQuality.load(std::memory_order_relaxed);
}

void AdvanceTextureFrame()
{
    gTextureFrameNumber.fetch_add(1, std::memory_order_relaxed);
}

int32_t GetTextureFrameNumber()
{
    return gTextureFrameNumber.load(std::memory_order_relaxed);
}

uint32_t QXTexture::GetWantedSurfaceCount() const
{
    uint32_t mips = mNumMipLevels;
    if (mips > 1 && !KeepsAllMips(mType))
        mips -= std::min<uint32_t>(static_cast<uint32_t>(std::max(GetTextureQuality(), 0)), mips - 1);
    return GetFaceCount() * mips;
}

bool QXTexture::SetWantedSurfaces(uint32_t required, uint32_t requested, bool hurry)
{
    const uint32_t total = GetWantedSurfaceCount();
    const int32_t loaded = static_cast<int32_t>(mNumSurfacesLoaded);
    if (loaded >= static_cast<int32_t>(required) && loaded >= static_cast<int32_t>(requested))
        return true;
    if (RenderDevice::HasPlatformFeature(kGrowingRequestsFeature))
    {
        mNumSurfacesRequired = std::min(std::max(required, mNumSurfacesRequired), total);
        mNumSurfacesRequested = std::min(std::max(requested, mNumSurfacesRequested), total);
    }
    else
        mNumSurfacesRequired = mNumSurfacesRequested = total;
    if (!IsStreaming())
    {
        if (mNumSurfacesLoaded < mNumSurfacesRequired ||
            (mNumSurfacesLoaded < mNumSurfacesRequested && !IsStreamDeferredThisFrame()))
            return StreamNextRegions();
    }
    else if (hurry && mNumSurfacesLoaded < mNumSurfacesRequired)
    {
        if (JobScheduler* scheduler = JobScheduler::Get())
            scheduler->RaisePriority(mStreamJob, 1, FrameTimer::GetGameClock());
    }
    return true;
}

bool QXTexture::RequestMips(float mips)
{
    mips = std::max(mips, 0.0f);
    const uint32_t faces = GetFaceCount();
    return SetWantedSurfaces(SurfacesFor(faces, mips + 0.5f), SurfacesFor(faces, mips + 1.0f), true);
}

bool QXTexture::RequestOptionalMips(float mips)
{
    mips = std::max(mips, 0.0f);
    return SetWantedSurfaces(0, SurfacesFor(GetFaceCount(), mips + 0.5f), false);
}

bool QXTexture::RequestAllMips()
{
    const uint32_t all = GetFaceCount() * mNumMipLevels;
    if (mNumSurfacesLoaded == all)
        return true;
    return SetWantedSurfaces(all, all, true);
}

bool QXTexture::StreamNextRegions()
{
    const uint32_t total = GetWantedSurfaceCount();
    const uint32_t target = std::min(total, mNumSurfacesRequested + 1);
    if (!HasStreamData())
        return true;
    const uint32_t faces = std::max(GetFaceCount(), 1u);
    const uint32_t mips = std::max(target / faces, 1u);
    if (mips > mNumMipLevelsAllocated)
    {
        if (!HasD3DTexture())
            EnsureD3DTexture(mips);
        else if (mips <= mNumMipLevels)
        {
            // The chain is too short for what is asked now: make it again with the longer chain
            // and read every region again into it.
            CreateD3DTexture(nullptr, mNumMipLevels - mips);
            mNumSurfacesLoaded = 0;
            mFirstPendingRegion = mNextRegion = 0;
            mStreamBytesConsumed = 0;
        }
        if (!HasD3DTexture())
        {
            // The device will not make this texture at all: its regions are of no use.
            if (IsRefusedByDevice())
            {
                NoteRefusedByDevice();
                DropPixelData();
            }
            return false;
        }
    }

    const uint32_t goal = mNumSurfacesLoaded < mNumSurfacesRequired ? mNumSurfacesRequired : mNumSurfacesRequested;
    const uint64_t limit = AsyncHeap::IsUnderPressure() ? 1 : kBatchBytes;
    uint32_t count = mNumSurfacesLoaded;
    uint64_t bytes = 0;
    while (count < goal && bytes < limit)
    {
        if (mNextRegion >= mRegionHeaders.GetSize())
            return false;
        const RegionStreamHeader& region = mRegionHeaders[mNextRegion++];
        bytes += static_cast<uint64_t>(region.mDataSize);
        count += static_cast<uint32_t>(region.mMipCount);
    }
    if (mNextRegion == mFirstPendingRegion)
        return true;
    if (bytes > static_cast<uint64_t>(INT32_MAX))
        return false;

    DataStreamOp op;
    op.mSize = static_cast<uint32_t>(bytes);
    op.mOffset = mStreamBytesConsumed;
    op.mPriority = eDataStreamPriority_Low;
    float deadline = std::max(mLoadTime - FrameTimer::GetGameClock(), 0.0f);
    if (mNumSurfacesLoaded >= mNumSurfacesRequired)
        deadline += static_cast<float>(mNumSurfacesLoaded - mNumSurfacesRequired + 1);
    op.mDeadline = deadline;

    mbStreamLockHeld = false;
    if (mNextRegion - mFirstPendingRegion == 1)
    {
        const RegionStreamHeader& region = mRegionHeaders[mFirstPendingRegion];
        QXTextureLockParams request;
        request.mMipLevel = region.mMipIndex;
        request.mFace = region.mFaceIndex;
        request.mUpload = true;
        const bool lockedBefore = mbLocked;
        Lock(mStreamLock, request);
        if (!lockedBefore && mbLocked)
        {
            mbStreamLockHeld = true;
            const uint64_t lockBytes = static_cast<uint64_t>(mStreamLock.mSlicePitch) * mStreamLock.mDepth;
            if (mStreamLock.mpData != nullptr && mStreamLock.mRowPitch == static_cast<uint32_t>(region.mPitch) &&
                mStreamLock.mSlicePitch == static_cast<uint32_t>(region.mSlicePitch) && lockBytes >= bytes)
                op.mpBuffer = mStreamLock.mpData;
        }
    }

    CallbackQueues* queues = GetCallbackQueues();
    mStreamJob = queues != nullptr ? JobHandle<DataStreamOp>(mpPixelData->AsyncRead(op)) : JobHandle<DataStreamOp>();
    if (mStreamJob.IsEmpty())
    {
        if (mbStreamLockHeld)
            Unlock(mStreamLock);
        mbStreamLockHeld = false;
        mNextRegion = mFirstPendingRegion;
        return false;
    }
    queues->PostOnCompletionWithToken(mStreamToken, mStreamJob, &RegionsLoaded, this, kStreamingQueue);
    return true;
}

void QXTexture::OnRegionsLoaded()
{
    const JobHandle<DataStreamOp> job = mStreamJob;
    mStreamJob = JobHandle<DataStreamOp>();
    mStreamToken.Reset();
    JobScheduler* scheduler = JobScheduler::Get();
    const int32_t state = scheduler != nullptr ? scheduler->GetState(job) : eJobState_Failed;
    const DataStreamOp* result = job.GetResult();
    const bool held = mbStreamLockHeld;
    mbStreamLockHeld = false;

    uint64_t batchBytes = 0;
    for (int32_t i = mFirstPendingRegion; i < mNextRegion; ++i)
        batchBytes += static_cast<uint64_t>(mRegionHeaders[i].mDataSize);
    // A short read counts as a failed one: the regions' bytes are not all there.
    if (state != eJobState_Success || result == nullptr || result->mProcessed < batchBytes ||
        (batchBytes > 0 && result->mpBuffer == nullptr))
    {
        if (held)
            Unlock(mStreamLock);
        mNextRegion = mFirstPendingRegion;
        DropPixelData();
        return;
    }

    const uint8_t* data = static_cast<const uint8_t*>(result->mpBuffer);
    for (int32_t i = mFirstPendingRegion; i < mNextRegion; ++i)
    {
        const RegionStreamHeader& region = mRegionHeaders[i];
        // A region whose lock fails (mip not allocated, another lock held) is skipped: its bytes are
        // consumed and nothing is uploaded.
        bool own = held;
        if (!held)
        {
            QXTextureLockParams request;
            request.mMipLevel = region.mMipIndex;
            request.mFace = region.mFaceIndex;
            request.mUpload = true;
            const bool lockedBefore = mbLocked;
            Lock(mStreamLock, request);
            own = !lockedBefore && mbLocked;
        }
        uint8_t* locked = own ? static_cast<uint8_t*>(mStreamLock.mpData) : nullptr;
        const uint32_t pitch = static_cast<uint32_t>(region.mPitch);
        const uint32_t slicePitch = static_cast<uint32_t>(region.mSlicePitch);
        // A batch of regions without bytes reads nothing, and may have no buffer to copy from.
        if (locked != nullptr && data != nullptr && data != locked)
        {
            if ((mStreamLock.mRowPitch != 0 && mStreamLock.mRowPitch != pitch) || mStreamLock.mSlicePitch != slicePitch)
            {
                const uint32_t rowBytes = static_cast<uint32_t>(
                    (static_cast<uint64_t>(mStreamLock.mBitsPerBlock) * mStreamLock.mBlocksPerRow + 7) / 8);
                const uint32_t copy = std::min(pitch, rowBytes);
                for (uint32_t slice = 0; slice < mStreamLock.mDepth; ++slice)
                    for (uint32_t row = 0; row < mStreamLock.mBlockRows; ++row)
                        std::memcpy(locked + static_cast<uint64_t>(row) * mStreamLock.mRowPitch +
                                        static_cast<uint64_t>(slice) * mStreamLock.mSlicePitch,
                                    data + static_cast<uint64_t>(row) * pitch +
                                        static_cast<uint64_t>(slice) * slicePitch,
                                    copy);
            }
            else
            {
                const uint64_t room = static_cast<uint64_t>(mStreamLock.mSlicePitch) * mStreamLock.mDepth;
                std::memcpy(locked, data, std::min<uint64_t>(room, static_cast<uint64_t>(region.mDataSize)));
            }
        }
        if (own)
        {
            mNumSurfacesLoaded += static_cast<uint32_t>(mStreamLock.mSurfaceCount);
            Unlock(mStreamLock);
        }
        mStreamBytesConsumed += static_cast<uint64_t>(region.mDataSize);
        data += region.mDataSize;
    }
    mFirstPendingRegion = mNextRegion;

    bool failed = false;
    if (mNumSurfacesLoaded < mNumSurfacesRequired ||
        (mNumSurfacesLoaded < mNumSurfacesRequested && !IsStreamDeferredThisFrame()))
        failed = !StreamNextRegions();
    if (mNumSurfacesLoaded >= GetWantedSurfaceCount() || failed)
    {
        EngineLog(LogLevel::Diagnostic, kTextureTraceCategory, "%s streamed: %u of %u surfaces on the device\n",
                  mName.c_str(), mNumSurfacesLoaded, GetWantedSurfaceCount());
        DropPixelData();
        if (mResourceUsage == eResourceUsage_System)
            SetFlags(eFlag_NotGPUTracked);
    }
}

void QXTexture::NoteRefusedByDevice() const
{
    EngineLog(LogLevel::Report, "Render",
              "The device refused texture %s (%u x %u x %u, %u mips, format %d): it is not drawn\n", mName.c_str(),
              mWidth, mHeight, std::max(mDepth, 1u), mNumMipLevels, int32_t{mSurfaceFormat});
}

void QXTexture::MakeFullyResident()
{
    if (IsFullyResident())
        return;
    if (!RenderThread::CanUseDevice() && GetTextureRequestHooks().lockDevice != nullptr)
        GetTextureRequestHooks().lockDevice();
    if (IsFullyResident())
        return;
    if (GetTextureRequestHooks().removeTexture != nullptr)
        GetTextureRequestHooks().removeTexture(this);
    const uint32_t all = GetFaceCount() * mNumMipLevels;
    if (mNumSurfacesLoaded != all)
        SetWantedSurfaces(all, all, true);
    CallbackQueues* queues = GetCallbackQueues();
    while (mStreamToken.HasRecord() && queues != nullptr)
        queues->CancelToken(mStreamToken, kStreamingQueue);
}

bool QXTexture::IsFullyResident() const
{
    return !HasStreamData() || mNumSurfacesLoaded == GetWantedSurfaceCount();
}

bool QXTexture::NeedsStreaming() const
{
    return mNumSurfacesLoaded < mNumSurfacesRequired ||
           (mNumSurfacesLoaded < mNumSurfacesRequested && !IsStreamDeferredThisFrame());
}

void QXTexture::UpdateStreaming()
{
    if (!IsStreaming() && NeedsStreaming())
        StreamNextRegions();
}

void QXTexture::WaitForStreaming()
{
    CallbackQueues* queues = GetCallbackQueues();
    while (mStreamToken.HasRecord() && queues != nullptr)
        queues->CancelToken(mStreamToken, kStreamingQueue);
}

void QXTexture::RequestResident()
{
    const TextureRequestHooks& hooks = GetTextureRequestHooks();
    if (hooks.updateTexture == nullptr || !hooks.updateTexture(this, 2, static_cast<float>(mNumMipLevels)))
        QXRenderResource::SetLastUsedFrame(this, static_cast<uint32_t>(GetTextureFrameNumber()));
}

void QXTexture::SetStreamDeferFrame(int32_t framesAhead)
{
    mStreamDeferFrame = GetTextureFrameNumber() + framesAhead;
}

bool QXTexture::IsStreamDeferredThisFrame() const
{
    return mStreamDeferFrame == GetTextureFrameNumber();
}
