#pragma once

// The GPU resource work of one frame, recorded while the frame is built (by the game thread and the
// jobs it waits for) and applied by the render thread just before it draws the frame: texture
// residency, surface uploads and toon gradients, new contents of parameter and vertex buffers, waits
// for jobs and for asynchronous creations, callbacks that want the GPU fence, and copies between GPU
// resources. Recording never touches the device.
//
// Residency requests of mode 0 go to the process-wide texture request list instead, which every
// application serves newest first within a small time budget.
//
// The list lives on the frame slot's linear heap, as do its entries and small data blocks; a block
// larger than half a heap page comes from the asynchronous heap and is freed once applied. No lock
// guards it: one thread records, the render thread applies after the hand-off.

#include "core/jobs/JobHandleBase.h"
#include "core/math/Color.h"
#include "core/object/ListNode.h"
#include "render/ParameterBufferUploadList.h"
#include "render/TextureSurfaceLayout.h"
#include "render/UniformBufferPools.h"

#include <cstdint>
#include <vector>

class Job;
class JobOwnerBase;
class LinearHeap;
class QXEffectParameterBuffer;
class QXGFXBuffer;
class QXGFXResource;
class QXTexture;

// What an application left undone for lack of memory: bytes the applying thread failed to get from
// the general heap and from the device since they were last read.
struct RenderFrameFailedMemory
{
    int32_t mGeneralBytes = 0;
    int32_t mDeviceBytes = 0;
};

// Results of RenderFrameUpdateList::Apply.
enum RenderFrameApplyResult : int32_t
{
    eRenderFrameApply_Done = 0,
    eRenderFrameApply_NotReady = 1,     // apply again later
    eRenderFrameApply_OutOfMemory = -1, // hand the frame back so that memory is freed
};

// Application modes.
enum RenderFrameApplyMode : int32_t
{
    eRenderFrameApply_Normal = 0,
    eRenderFrameApply_Force = 1, // every wait completes within this application
};

// One request of the process-wide texture request list.
struct GlobalTextureRequest
{
    QXTexture* mpTexture = nullptr;
    float mMipValue = 0.0f;
};

// A region of the frame's uniform upload space.
struct UniformUploadSpace
{
    QXEffectParameterBuffer* mpBuffer = nullptr;
    void* mpWrite = nullptr;
    uint32_t mOffset = 0; // words
};

class RenderFrameUpdateList
{
public:
    // Retry of a failed creation once the frame came back: true puts it back among the waits.
    using RetryCallback = bool (*)(JobOwnerBase* creation, void* argument);
    // Called with the fence value: 1 done, 2 call again at the next application, else out of memory.
    using ApplyCallback = int32_t (*)(uint32_t fence, void* data);

    struct BufferUpdate : ListNode<BufferUpdate, 0>
    {
        QXEffectParameterBuffer* mpBuffer = nullptr;
        void* mpData = nullptr;
        uint32_t mSize = 0;
        uint32_t mOffset = 0;
        bool mbOwnsData = false;
        int32_t mParameterType = -1;
    };
    struct BufferContents : ListNode<BufferContents, 0>
    {
        QXGFXBuffer* mpBuffer = nullptr;
        QXGFXResource* mpStaleBinding = nullptr;
        void* mpData = nullptr;
        uint32_t mSize = 0;
        bool mbOwnsData = false;
        uint32_t mCount = 0;
    };
    struct JobWait : ListNode<JobWait, 0>
    {
        JobHandleBase mHandle;
        bool mbAlways = false;
    };
    struct CreationWait : ListNode<CreationWait, 0>
    {
        JobOwnerBase* mpCreation = nullptr;
        RetryCallback mpRetry = nullptr;
        void* mpRetryArgument = nullptr;
    };
    struct ApplyCall : ListNode<ApplyCall, 0>
    {
        ApplyCallback mpCallback = nullptr;
        void* mpData = nullptr;
    };
    struct ResourceCopy : ListNode<ResourceCopy, 0>
    {
        QXGFXBuffer* mpDestination = nullptr;
        QXGFXBuffer* mpSource = nullptr;
    };
    struct TextureResidency : ListNode<TextureResidency, 0>
    {
        QXTexture* mpTexture = nullptr;
        int32_t mMode = 0;
        float mMipValue = 0.0f;
    };
    struct TextureUpload : ListNode<TextureUpload, 0>
    {
        QXTexture* mpTexture = nullptr;
        void* mpData = nullptr;
        uint32_t mSize = 0;
        bool mbOwnsData = false;
        TextureSurfaceLayout mLayout;
        float mMipValue = 0.0f;
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
    };
    struct ToonGradient : ListNode<ToonGradient, 0>
    {
        QXTexture* mpTexture = nullptr;
        Color mFirst;
        Color mLast;
        int32_t mBands = 1;
    };

    // Time the global texture request list may take of one application.
    static constexpr double kGlobalTextureBudgetSeconds = 0.003;

    // Every list empty, no upload chunk; blocks above half the heap's page size go to the
    // asynchronous heap. `pools` may be null: the list then has no uniform upload space.
    RenderFrameUpdateList(LinearHeap* heap, UniformBufferPools* pools, int32_t frameNumber, int32_t fence);
    // Frees the data blocks that came from the asynchronous heap and were never applied.
    ~RenderFrameUpdateList();
    RenderFrameUpdateList(const RenderFrameUpdateList&) = delete;
    RenderFrameUpdateList& operator=(const RenderFrameUpdateList&) = delete;

    // ---- recording ---------------------------------------------------------------------------------
    // Asks for a texture's mips: false, recording nothing, for a texture fully resident or empty.
    // Mode 0 goes to the global texture request list; other modes stay in this frame (mode 2 asks for
    // every mip, the others for `mipValue`). Marks the texture used in this frame.
    bool UpdateTexture(QXTexture* texture, int32_t mode, float mipValue);
    // Drops every residency request of the texture from this frame.
    void RemoveTexture(QXTexture* texture);
    // Drops every request of the texture from the global texture request list.
    static void RemoveGlobalTextureRequests(QXTexture* texture);
    // A block to fill with one surface (`width` x `height` texels, `slices` deep, of mip `mipValue`),
    // laid out as `layout` says; the texture receives it when the list is applied (its device texture
    // is made then if it has none). Null when no memory or the format has no size.
    void* UploadTexture(TextureSurfaceLayout& layout, QXTexture* texture, uint32_t width, uint32_t height,
                        uint32_t slices, int32_t surfaceFormat, float mipValue);
    // The texture becomes a toon ramp of `bands` bands when the list is applied.
    bool AddToonGradient(QXTexture* texture, const Color& first, const Color& last, int32_t bands);
    // A block of `size` bytes (0: the byte size of the parameter type) to fill, written to the buffer
    // at byte `offset` when the list is applied; null when no memory.
    void* UpdateBuffer(QXEffectParameterBuffer* buffer, uint32_t offset, uint32_t size, int32_t parameterType);
    // A block of `count` elements (0: the buffer's mCount) to fill, which the buffer's device object
    // receives when the list is applied. A buffer that must be made anew for the count records the
    // binding object (marked used) as stale. Null when no memory.
    void* UpdateBufferContents(QXGFXResource* binding, QXGFXBuffer* buffer, uint32_t count);
    // The same without a binding object; the buffer's element count only grows.
    void* GrowBuffer(QXGFXBuffer* buffer, uint32_t count);
    // Makes sure the buffer's device object exists before the frame is drawn.
    bool AddBufferDependency(QXGFXBuffer* buffer);
    // Holds its own reference to the handle's jobs; `always` waits even when not forced.
    bool WaitForJob(const JobHandleBase& handle, bool always);
    bool AddBufferCreation(JobOwnerBase* creation, RetryCallback retry, void* argument);
    bool AddApplyCallback(ApplyCallback callback, void* data);
    // Marks both used; the frame's render graph performs the copy (ExecuteResourceCopies).
    bool AddResourceCopy(QXGFXBuffer* destination, QXGFXBuffer* source);
    // Hands out `words` words (rounded up to 64, the step of uniform-buffer ranges) of the current
    // upload chunk, taking a chunk of max(8192, rounded size) words from the pools when the current
    // one lacks room. False when the pools give none.
    bool AllocateUploadSpace(UniformUploadSpace& space, uint32_t words);

    // ---- applying (render thread) --------------------------------------------------------------------
    // Works through the lists (texture residency, creation waits, job waits, the global texture
    // requests, failed creations, toon gradients, buffer updates, buffer contents, texture uploads,
    // callbacks). Entries done stay removed, so a later application continues where this
    // one stopped. On out of memory, `failed` holds the bytes the thread failed to get.
    int32_t Apply(RenderFrameFailedMemory& failed, int32_t mode, int32_t frameNumber, uint32_t fence);
    // Performs the recorded copies, marking both resources used in `frameNumber`, and empties the list.
    void ExecuteResourceCopies(int32_t frameNumber);
    // For a frame handed back for lack of memory: failed creations still running, or whose retry
    // answers true, go back to the waits; the others are dropped.
    void ReArmCreations();
    // After an application that was not ready: calls wake(data) once the creation or job it stopped
    // at has finished, from the finishing thread, or at once on this thread when it has finished
    // already. False when the list waits for neither (a texture still streaming, or no job
    // scheduler): nothing then says when to apply it again.
    bool WakeWhenReady(Job* (*wake)(void* data, int32_t state), void* data);

    // ---- the global texture request list -------------------------------------------------------------
    // Serves the requests newest first until `budgetSeconds` have passed (the newest is always
    // served): each texture's mips are asked for as optional ones. The requests left only have their
    // textures' streaming deferred to this frame.
    static void ServeGlobalTextureRequests(double budgetSeconds);
    // At render shutdown: every request is dropped.
    static void ReleaseAllTextureUploads();
    // The requests in the order they were made.
    static std::vector<GlobalTextureRequest> GetGlobalTextureRequests();

    int32_t GetFrameNumber() const { return mFrameNumber; }
    // Where the frame's uniform upload space (and its other per-frame resources) come from.
    UniformBufferPools* GetUniformBufferPools() const { return mpPools; }
    // The frame heap the list takes its blocks from.
    LinearHeap* GetHeap() const { return mpHeap; }
    int32_t GetFence() const { return mFence; }
    uint64_t GetTotalBufferBytes() const { return mTotalBufferBytes; }
    int32_t GetLargeBlockThreshold() const { return mLargeBlockThreshold; }
    const UniformUploadChunk& GetUploadChunk() const { return mUploadChunk; }
    ParameterBufferUploadList& GetUploadBatch() { return mUploadBatch; }

    const LinkedList<BufferUpdate, 0>& GetBufferUpdates() const { return mBufferUpdates; }
    const LinkedList<BufferContents, 0>& GetBufferContents() const { return mBufferContents; }
    const LinkedList<JobWait, 0>& GetJobWaits() const { return mJobWaits; }
    const LinkedList<CreationWait, 0>& GetCreationWaits() const { return mCreationWaits; }
    const LinkedList<CreationWait, 0>& GetFailedCreations() const { return mFailedCreations; }
    const LinkedList<ApplyCall, 0>& GetApplyCallbacks() const { return mApplyCallbacks; }
    const LinkedList<ResourceCopy, 0>& GetResourceCopies() const { return mResourceCopies; }
    const LinkedList<TextureResidency, 0>& GetTextureResidency() const { return mTextureResidency; }
    const LinkedList<TextureUpload, 0>& GetTextureUploads() const { return mTextureUploads; }
    const LinkedList<ToonGradient, 0>& GetToonGradients() const { return mToonGradients; }

private:
    template <class T>
    T* NewEntry();
    // A data block from the frame heap, or from the asynchronous heap above the threshold (owned),
    // starting at a multiple of `alignment` bytes.
    void* AllocateData(uint32_t size, bool& owned, uint32_t alignment);
    int32_t OutOfMemory(RenderFrameFailedMemory& failed);
    // Whether an application has anything to do besides serving the global texture requests.
    bool HasWorkToApply() const;

    int32_t ApplyCreationWaits(bool force);
    int32_t ApplyJobWaits(bool force);
    int32_t ApplyBufferUpdates(RenderFrameFailedMemory& failed);
    int32_t ApplyBufferContents(RenderFrameFailedMemory& failed);
    int32_t ApplyCallbacks(RenderFrameFailedMemory& failed, uint32_t fence);
    int32_t ApplyTextureResidency(RenderFrameFailedMemory& failed, bool force);
    void ApplyToonGradients();
    int32_t ApplyTextureUploads(RenderFrameFailedMemory& failed);
    void ReleaseTextureEntries();

    LinearHeap* mpHeap;
    int32_t mFrameNumber;
    int32_t mFence;
    UniformBufferPools* mpPools;
    LinkedList<BufferUpdate, 0> mBufferUpdates;
    LinkedList<TextureResidency, 0> mTextureResidency;
    LinkedList<TextureUpload, 0> mTextureUploads;
    LinkedList<ToonGradient, 0> mToonGradients;
    LinkedList<BufferContents, 0> mBufferContents;
    LinkedList<JobWait, 0> mJobWaits;
    LinkedList<CreationWait, 0> mCreationWaits;
    LinkedList<CreationWait, 0> mFailedCreations;
    LinkedList<ApplyCall, 0> mApplyCallbacks;
    LinkedList<ResourceCopy, 0> mResourceCopies;
    UniformUploadChunk mUploadChunk;
    ParameterBufferUploadList mUploadBatch;
    uint64_t mTotalBufferBytes = 0;
    int32_t mLargeBlockThreshold;
};
