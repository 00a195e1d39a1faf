#pragma once

// The GPU memory statistics: the texture memory budget, the bytes in use, and the bytes in use per
// category. Every change goes through the operations below, each of which moves the total and
// exactly one category counter by the same amount, so the total always equals the sum of the
// categories. Counter changes are atomic (loading jobs, the render thread and the main thread all
// account); a record itself is not locked, so two threads must not change the same record at once.

#include "render/GPUMemoryRecord.h"

#include <atomic>
#include <cstdint>

struct GFXPlatformBufferDesc;

struct GPUMemoryStats
{
    std::atomic<uint64_t> mBudget{0};
    std::atomic<uint64_t> mTotal{0};
    std::atomic<uint64_t> mCategory[kGPUMemoryCategoryCount]{};

    // Zeroes every counter, the budget included.
    void Clear();

    // Takes the record's bytes out of the platform context's block (nothing without a context or
    // for a record of size 0); the record keeps its size.
    static void Remove(const GPUMemoryRecord& record);
    // Takes the record's bytes out of `stats` and sets its size to 0.
    static void RemoveRecord(GPUMemoryStats& stats, GPUMemoryRecord& record);
    static void SetRecordBytes(GPUMemoryStats& stats, GPUMemoryRecord& record, uint32_t size);
    static void SetRecordCategory(GPUMemoryStats& stats, GPUMemoryRecord& record, uint32_t category);
    static void SetRecord(GPUMemoryStats& stats, GPUMemoryRecord& record, uint32_t category, uint32_t size);
    // SetRecord with the buffer's category (GetBufferMemoryCategory) and byte size.
    static void SetBufferRecord(GPUMemoryStats& stats, GPUMemoryRecord& record, const GFXPlatformBufferDesc& desc);
};

// "Render Target" to "Streaming Uniform" for categories 1 to 21, "Unknown" for any other.
const char* GetGPUMemoryCategoryName(uint32_t category);

// The description's own category when it is not 0; else uniform buffers 20, vertex and index
// buffers 15 when dynamic (resource usage not 0) and 11 when static, anything else 16.
uint32_t GetBufferMemoryCategory(const GFXPlatformBufferDesc& desc);
