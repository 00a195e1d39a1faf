// The texture work of the frame update list: residency requests of the frame, surface uploads, toon
// gradients, and the process-wide texture request list that every application serves newest first.
//
// A texture counts its requests in the global list and in frame lists, so that it can leave them
// when it goes; the global list's counts change only under the list's lock.

#include "render/RenderFrameUpdateList.h"

#include "core/memory/AsyncHeap.h"
#include "core/memory/VHAllocator.h"
#include "os/Clock.h"
#include "os/CriticalSection.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/TextureLock.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kAllMipsMode = 2;
// A surface upload starts on a cache line, as the device's texture memory does: the device copies
// it whole, and a copy between two line-aligned blocks runs some 10% faster than one from a block
// 16 bytes off a line.
constexpr uint32_t kTextureUploadAlignment = 64;

struct GlobalTextureRequests
{
    CriticalSection mLock;
    std::vector<GlobalTextureRequest> mEntries;
    // Whether the list held a request when its lock was last let go: a frame's pass finds the list
    // empty without taking the lock or reading the clock. A request added under the lock is seen by
    // every frame submitted after it (the submission orders the store before the pass's load).
    std::atomic<bool> mbAny{false};
};

GlobalTextureRequests& GlobalRequests()
{
    static GlobalTextureRequests sRequests;
    return sRequests;
}

class GlobalRequestsLock
{
public:
    GlobalRequestsLock() : mRequests(GlobalRequests()) { mRequests.mLock.Enter(); }
    ~GlobalRequestsLock()
    {
        mRequests.mbAny.store(!mRequests.mEntries.empty(), std::memory_order_release);
        mRequests.mLock.Leave();
    }
    GlobalRequestsLock(const GlobalRequestsLock&) = delete;
    GlobalRequestsLock& operator=(const GlobalRequestsLock&) = delete;
    std::vector<GlobalTextureRequest>& Entries() { return mRequests.mEntries; }

private:
    GlobalTextureRequests& mRequests;
};

void FreeOwnedTextureData(void*& data, bool& owned)
{
    if (owned)
        AsyncHeap::Free(data);
    data = nullptr;
    owned = false;
}

// Lends a recorded surface to the texture lock of an upload whose layout is the recorded one: the
// lock's block is then the recorded block itself, and the lock's end hands those bytes to the device
// without copying them into a block of its own first. Any other request goes to the default
// allocator. The recorded block stays the list's: giving it back does nothing.
class RecordedSurfaceLender final : public VHAllocator
{
public:
    RecordedSurfaceLender(void* block, uint32_t size) : mpBlock(block), mSize(size) {}

    void* Alloc(int32_t size, uint32_t alignment) override
    {
        if (mpBlock != nullptr && mpLent == nullptr && size >= 0 && static_cast<uint32_t>(size) == mSize)
        {
            mpLent = mpBlock;
            return mpLent;
        }
        VHAllocator* fallback = GetDefaultAllocator();
        return fallback != nullptr ? fallback->Alloc(size, alignment) : nullptr;
    }
    void Free(void* block) override
    {
        if (block == nullptr || block == mpLent)
            return;
        if (VHAllocator* fallback = GetDefaultAllocator())
            fallback->Free(block);
    }

private:
    void* mpBlock;
    uint32_t mSize;
    void* mpLent = nullptr;
};

// Whether the upload's lock (the first surface, in the texture's own format) lays the surface out
// exactly as the recorded layout does. Both layouts come from ComputeSurfaceBlockLayout, so they are
// the same exactly when its inputs are: the format and the sizes. Comparing those spares the lock
// working the layout out a second time.
bool LockLayoutIsRecorded(const QXTexture& texture, const TextureSurfaceLayout& recorded, uint32_t width,
                          uint32_t height)
{
    return texture.mSurfaceFormat == recorded.mSurfaceFormat && texture.mWidth == width && texture.mHeight == height &&
           std::max(texture.mDepth, 1u) == recorded.mSlices;
}
} // namespace

bool RenderFrameUpdateList::UpdateTexture(QXTexture* texture, int32_t mode, float mipValue)
{
    // A texture the device refused is not drawn: nothing is queued for it.
    if (texture == nullptr || texture->IsFullyResident() || texture->IsEmpty() || texture->IsRefusedByDevice())
        return false;
    QXRenderResource::SetLastUsedFrame(texture, static_cast<uint32_t>(mFrameNumber));
    if (mode == 0)
    {
        GlobalRequestsLock lock;
        lock.Entries().push_back(GlobalTextureRequest{texture, mipValue});
        texture->ChangeGlobalListCount(1);
        return true;
    }
    TextureResidency* entry = NewEntry<TextureResidency>();
    if (entry == nullptr)
        return false;
    entry->mpTexture = texture;
    entry->mMode = mode;
    entry->mMipValue = mipValue;
    mTextureResidency.AddTail(entry);
    texture->ChangeFrameListCount(1);
    return true;
}

void RenderFrameUpdateList::RemoveTexture(QXTexture* texture)
{
    TextureResidency* entry = mTextureResidency.GetHead();
    while (entry != nullptr)
    {
        TextureResidency* next = LinkedList<TextureResidency, 0>::Next(entry);
        if (entry->mpTexture == texture)
        {
            if (texture != nullptr)
                texture->ChangeFrameListCount(-1);
            mTextureResidency.Remove(entry);
        }
        entry = next;
    }
}

void RenderFrameUpdateList::RemoveGlobalTextureRequests(QXTexture* texture)
{
    if (texture == nullptr || texture->mGlobalListCount <= 0)
        return;
    GlobalRequestsLock lock;
    std::vector<GlobalTextureRequest>& entries = lock.Entries();
    for (size_t i = 0; i < entries.size() && texture->mGlobalListCount > 0;)
    {
        if (entries[i].mpTexture == texture)
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            texture->ChangeGlobalListCount(-1);
        }
        else
            ++i;
    }
}

void* RenderFrameUpdateList::UploadTexture(TextureSurfaceLayout& layout, QXTexture* texture, uint32_t width,
                                           uint32_t height, uint32_t slices, int32_t surfaceFormat, float mipValue)
{
    layout = TextureSurfaceLayout{};
    const SurfaceFormatInfo info = GetSurfaceFormatInfo(surfaceFormat);
    if (info.mBitsPerBlock <= 0 || width == 0 || height == 0 || slices == 0)
        return nullptr;
    // Laid out as a lock of a texture of these sizes lays its surface out (see LockLayoutIsRecorded).
    const SurfaceBlockLayout surface = ComputeSurfaceBlockLayout(info, width, height);
    const uint64_t size = surface.mSlicePitch * slices;
    if (size > INT32_MAX)
        return nullptr;
    TextureUpload* entry = NewEntry<TextureUpload>();
    if (entry == nullptr)
        return nullptr;
    entry->mpData = AllocateData(static_cast<uint32_t>(size), entry->mbOwnsData, kTextureUploadAlignment);
    if (entry->mpData == nullptr)
        return nullptr;
    layout.mpData = entry->mpData;
    layout.mSurfaceFormat = surfaceFormat;
    layout.mBlocksPerRow = static_cast<uint32_t>(surface.mBlocksPerRow);
    layout.mBlockRows = static_cast<uint32_t>(surface.mBlockRows);
    layout.mSlices = slices;
    layout.mRowPitch = static_cast<uint32_t>(surface.mRowPitch);
    layout.mSlicePitch = static_cast<uint32_t>(surface.mSlicePitch);
    entry->mpTexture = texture;
    entry->mSize = static_cast<uint32_t>(size);
    entry->mLayout = layout;
    entry->mMipValue = mipValue;
    entry->mWidth = width;
    entry->mHeight = height;
    mTextureUploads.AddTail(entry);
    return entry->mpData;
}

bool RenderFrameUpdateList::AddToonGradient(QXTexture* texture, const Color& first, const Color& last, int32_t bands)
{
    ToonGradient* entry = NewEntry<ToonGradient>();
    if (entry == nullptr)
        return false;
    entry->mpTexture = texture;
    entry->mFirst = first;
    entry->mLast = last;
    entry->mBands = bands;
    mToonGradients.AddTail(entry);
    return true;
}

int32_t RenderFrameUpdateList::ApplyTextureResidency(RenderFrameFailedMemory& failed, bool force)
{
    TextureResidency* entry = mTextureResidency.GetHead();
    while (entry != nullptr)
    {
        TextureResidency* next = LinkedList<TextureResidency, 0>::Next(entry);
        QXTexture* texture = entry->mpTexture;
        if (texture == nullptr)
        {
            mTextureResidency.Remove(entry);
            entry = next;
            continue;
        }
        RemoveGlobalTextureRequests(texture);
        if (texture->IsStreaming() && !force)
        {
            entry = next;
            continue;
        }
        // One the device refused (queued before it was) is done: it is not drawn.
        bool done = texture->HasD3DTexture() || texture->IsRefusedByDevice();
        if (!done)
        {
            texture->SetStreamDeferFrame(0);
            bool requested;
            if (entry->mMode == kAllMipsMode || force)
            {
                requested = texture->RequestAllMips();
                if (requested && force)
                {
                    texture->WaitForStreaming();
                    done = true;
                }
            }
            else
                requested = texture->RequestMips(entry->mMipValue);
            // A refusal is no lack of memory: handing the frame back would only meet it again. Nor
            // is a missing device (a run whose window could not open draws without one): no purge
            // makes one, so the frame goes on without the texture, which keeps its pixels and is
            // not marked refused.
            if (!requested && (texture->IsRefusedByDevice() || GetPlatformContext() == nullptr))
                done = true;
            else if (!requested)
                return OutOfMemory(failed);
        }
        if (done)
        {
            texture->ChangeFrameListCount(-1);
            mTextureResidency.Remove(entry);
        }
        entry = next;
    }
    return eRenderFrameApply_Done;
}

void RenderFrameUpdateList::ServeGlobalTextureRequests(double budgetSeconds)
{
    if (!GlobalRequests().mbAny.load(std::memory_order_acquire))
        return;
    const uint64_t start = os::MonotonicTicks();
    const double frequency = static_cast<double>(os::MonotonicFrequency());
    GlobalRequestsLock lock;
    std::vector<GlobalTextureRequest>& entries = lock.Entries();
    bool withinBudget = true;
    for (size_t i = entries.size(); i-- > 0;)
    {
        QXTexture* texture = entries[i].mpTexture;
        if (texture == nullptr)
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        texture->SetStreamDeferFrame(0);
        if (!withinBudget)
            continue;
        const float mips = entries[i].mMipValue;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        texture->ChangeGlobalListCount(-1);
        texture->RequestOptionalMips(mips);
        withinBudget = static_cast<double>(os::MonotonicTicks() - start) / frequency < budgetSeconds;
    }
}

void RenderFrameUpdateList::ReleaseAllTextureUploads()
{
    GlobalRequestsLock lock;
    for (GlobalTextureRequest& request : lock.Entries())
        if (request.mpTexture != nullptr)
            request.mpTexture->ChangeGlobalListCount(-1);
    lock.Entries().clear();
}

std::vector<GlobalTextureRequest> RenderFrameUpdateList::GetGlobalTextureRequests()
{
    GlobalRequestsLock lock;
    return lock.Entries();
}

void RenderFrameUpdateList::ApplyToonGradients()
{
    while (ToonGradient* entry = mToonGradients.GetHead())
    {
        if (entry->mpTexture != nullptr)
            entry->mpTexture->CreateToonGradient(entry->mFirst, entry->mLast, entry->mBands);
        mToonGradients.Remove(entry);
    }
}

int32_t RenderFrameUpdateList::ApplyTextureUploads(RenderFrameFailedMemory& failed)
{
    while (TextureUpload* entry = mTextureUploads.GetHead())
    {
        QXTexture* texture = entry->mpTexture;
        if (texture != nullptr)
        {
            const TextureSurfaceLayout& layout = entry->mLayout;
            if (!texture->HasD3DTexture() && GetPlatformContext() == nullptr)
            {
                // No device to make it on, and no purge makes one: not drawn, the frames go on.
                FreeOwnedTextureData(entry->mpData, entry->mbOwnsData);
                mTextureUploads.Remove(entry);
                continue;
            }
            if (!texture->HasD3DTexture())
            {
                QXTextureCreateParams params;
                params.mTextureLayout = layout.mSlices > 1 ? eTextureLayout_3D : eTextureLayout_2D;
                params.mSurfaceFormat = layout.mSurfaceFormat;
                params.mSurfaceGamma = eSurfaceGamma_Linear;
                params.mWidth = static_cast<uint16_t>(std::min<uint32_t>(entry->mWidth, UINT16_MAX));
                params.mHeight = static_cast<uint16_t>(std::min<uint32_t>(entry->mHeight, UINT16_MAX));
                params.mDepth = static_cast<uint16_t>(std::min<uint32_t>(layout.mSlices, UINT16_MAX));
                params.mNumMipLevels = static_cast<uint16_t>(std::clamp(entry->mMipValue, 0.0f, 32.0f));
                if (!texture->Create(params) && !texture->IsRefusedByDevice())
                    return OutOfMemory(failed);
            }
            if (texture->IsRefusedByDevice())
            {
                // Not drawn: the upload goes, and the frames go on.
                texture->NoteRefusedByDevice();
                FreeOwnedTextureData(entry->mpData, entry->mbOwnsData);
                mTextureUploads.Remove(entry);
                continue;
            }
            QXTextureLockParams request;
            request.mUpload = true;
            request.mSkipResidencyChecks = true;
            RecordedSurfaceLender lender(entry->mpData, entry->mSize);
            if (LockLayoutIsRecorded(*texture, layout, entry->mWidth, entry->mHeight))
                request.mpAllocator = &lender;
            QXTextureLockedRegion locked;
            uint8_t* target = static_cast<uint8_t*>(texture->Lock(locked, request));
            if (target == nullptr)
                return OutOfMemory(failed);
            const uint8_t* source = static_cast<const uint8_t*>(entry->mpData);
            // A lock that took the recorded block holds the surface already.
            if (target != source)
            {
                // Rows and slices the two layouts share; a row copies the bytes both pitches hold, so
                // a locked pitch wider than the recorded one never reads past the recorded block.
                const uint32_t slices = std::min(layout.mSlices, locked.mDepth);
                const uint32_t rows = std::min(layout.mBlockRows, locked.mBlockRows);
                const uint32_t rowBytes = std::min(layout.mRowPitch, locked.mRowPitch);
                for (uint32_t slice = 0; slice < slices; ++slice)
                    for (uint32_t row = 0; row < rows; ++row)
                        std::memcpy(target + uint64_t(slice) * locked.mSlicePitch + uint64_t(row) * locked.mRowPitch,
                                    source + uint64_t(slice) * layout.mSlicePitch + uint64_t(row) * layout.mRowPitch,
                                    rowBytes);
            }
            texture->Unlock(locked);
        }
        FreeOwnedTextureData(entry->mpData, entry->mbOwnsData);
        mTextureUploads.Remove(entry);
    }
    return eRenderFrameApply_Done;
}

// The list goes with its frame heap: a texture it still names may be gone by then, so the entries
// are dropped without touching their textures.
void RenderFrameUpdateList::ReleaseTextureEntries()
{
    while (TextureResidency* entry = mTextureResidency.GetHead())
        mTextureResidency.Remove(entry);
    while (TextureUpload* entry = mTextureUploads.GetHead())
    {
        FreeOwnedTextureData(entry->mpData, entry->mbOwnsData);
        mTextureUploads.Remove(entry);
    }
    while (ToonGradient* entry = mToonGradients.GetHead())
        mToonGradients.Remove(entry);
}
