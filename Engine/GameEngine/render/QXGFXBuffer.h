#pragma once

// The engine's GPU buffer: vertex, index, uniform, structured, typed, raw and indirect-argument
// buffers. It keeps its description, an optional CPU copy of its contents and the platform buffer
// record. Buffers loaded with mesh data are read from their resource stream by a read job and
// created on the device by a creation job that waits for it; dynamic geometry creates and fills
// buffers with Upload at run time.

#include "core/jobs/JobHandleBase.h"
#include "core/object/Ptr.h"
#include "render/JobOwner.h"
#include "render/QXGFXResource.h"

#include <cstdint>

class DataStream;
class MetaStream;
struct GFXPlatformBuffer;

class QXGFXBuffer : public QXGFXResource, public JobOwner<QXGFXBuffer>
{
public:
    QXGFXBuffer();
    // Deletes the platform buffer, frees the CPU copy, drops the data stream and waits for the
    // creation job.
    ~QXGFXBuffer() override;

    // Frees the CPU copy.
    void OnLastReference() override;

    // Writes `count` elements: in place when the buffer exists, is updatable (resource usage other
    // than 0 and 4) and holds that many; otherwise the platform buffer is made again for `count`
    // elements from `data` (null: uninitialised). False when the write or the creation fails.
    bool Upload(uint32_t count, const void* data);
    // Upload of the CPU copy (its capacity in elements); true without one.
    bool UploadCPUData();
    // The CPU copy, made to hold at least mCount elements (32-byte aligned); null when it cannot be.
    void* AllocateCPUData();
    // Takes `block` (from the main heap, 32-byte aligned, at least mCount x mStride bytes) as the CPU
    // copy in place of the old one: contents written before the buffer needed them become its copy
    // without another allocation and copy.
    void TakeCPUData(void* block);
    // Whether an upload of `count` elements makes a new platform buffer.
    static bool NeedsNewBuffer(uint32_t resourceUsage, uint32_t gpuCount, uint32_t count);
    // The bytes of the platform buffer, or mCount x mStride before it is made.
    uint32_t GetGPUSize() const;
    // Copies the source's platform buffer into this one and marks both used up to `fence`.
    void CopyFrom(QXGFXBuffer& source, uint32_t fence);

    // Reads mCount x mStride bytes from the data stream and creates the platform buffer from them
    // in a creation job; the job's handle, which the buffer's job owner tracks. The buffer is kept
    // alive until the job has completed. Empty without a job scheduler.
    JobHandleBase CreateAsync();
    // Takes the buffer's data block of a meta stream being read as its data stream and starts
    // CreateAsync; an empty handle when the stream holds no such block.
    JobHandleBase LoadAsync(MetaStream& stream);

    GFXPlatformBuffer* GetPlatformBuffer() const { return mpPlatformBuffer; }
    void* GetCPUData() const { return mpCPUData; }
    uint32_t GetCPUDataCapacity() const { return mCPUDataCapacity; }
    uint32_t GetGPUCount() const { return mGPUCount; }

    // ---- fields, in order ---------------------------------------------------------------------
    uint32_t mGPUSize = 0;
    Ptr<DataStream> mpDataStream; // contents waiting for the creation job
    GFXPlatformBuffer* mpPlatformBuffer = nullptr;
    void* mpCPUData = nullptr;
    uint32_t mCPUDataCapacity = 0; // in elements
    uint32_t mMemoryCategory = 0;  // 0: derived from the usage
    uint32_t mResourceUsage = 0;   // update behaviour, 0 to 6
    uint32_t mBufferFormat = 0;    // vertex element format of one element; 0 for raw or structured data
    uint32_t mBufferUsage = 0;     // bind flags (GFXBufferUsage)
    uint32_t mGPUCount = 0;        // elements the platform buffer was made for
    uint32_t mCount = 0;
    uint32_t mStride = 0;

private:
    void FreeCPUData();
};

// Holders of buffers count references on them.
inline void PtrModifyRefCount(QXGFXBuffer* buffer, int delta)
{
    buffer->ModifyRefCount(delta);
}

// A buffer of `count` elements of the vertex element format (the stride is the format's size);
// null when it cannot be allocated. Nothing is made on the device until it is uploaded.
QXGFXBuffer* CreateGFXBuffer(uint32_t bufferUsage, uint32_t count, uint32_t format, uint32_t resourceUsage);
QXGFXBuffer* CreateIndexBuffer(uint32_t count, uint32_t format, uint32_t resourceUsage);
QXGFXBuffer* CreateVertexBuffer(uint32_t count, uint32_t stride, uint32_t resourceUsage);
QXGFXBuffer* CreateGFXBufferWithStride(uint32_t bufferUsage, uint32_t count, uint32_t stride, uint32_t resourceUsage);
