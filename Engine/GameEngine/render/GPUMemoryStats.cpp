#include "render/GPUMemoryStats.h"

#include "render/GFXPlatform.h"
#include "render/d3d11/GFXPlatformBuffer.h"

namespace
{
constexpr const char* kGPUMemoryCategoryNames[] = {
    "Unknown",        "Render Target", "Shadow Map",     "Diffuse Texture",   "Normalmap Texture", "Lightmap Texture",
    "Detail Texture", "AO Texture",    "Font Texture",   "Particle Texture",  "Misc Texture",      "Static Mesh",
    "Text Mesh",      "NPR Line Mesh", "Bokeh Mesh",     "Dynamic Mesh",      "Generic Buffer",    "Particle Mesh",
    "Effect Program", "Effect Shader", "Uniform Buffer", "Streaming Uniform",
};
constexpr uint32_t kNamedCategoryCount = sizeof(kGPUMemoryCategoryNames) / sizeof(kGPUMemoryCategoryNames[0]);

// A category outside the counters is counted in category 0, so that the total still equals the
// sum of the counters.
std::atomic<uint64_t>& CounterOf(GPUMemoryStats& stats, uint32_t category)
{
    return stats.mCategory[category < kGPUMemoryCategoryCount ? category : 0];
}

void AddBytes(GPUMemoryStats& stats, uint32_t category, uint32_t size)
{
    if (size == 0)
        return;
    stats.mTotal.fetch_add(size, std::memory_order_relaxed);
    CounterOf(stats, category).fetch_add(size, std::memory_order_relaxed);
}

void SubtractBytes(GPUMemoryStats& stats, uint32_t category, uint32_t size)
{
    if (size == 0)
        return;
    stats.mTotal.fetch_sub(size, std::memory_order_relaxed);
    CounterOf(stats, category).fetch_sub(size, std::memory_order_relaxed);
}
} // namespace

void GPUMemoryStats::Clear()
{
    mBudget.store(0, std::memory_order_relaxed);
    mTotal.store(0, std::memory_order_relaxed);
    for (std::atomic<uint64_t>& counter : mCategory)
        counter.store(0, std::memory_order_relaxed);
}

void GPUMemoryStats::Remove(const GPUMemoryRecord& record)
{
    if (record.mSize == 0 || GetPlatformContext() == nullptr)
        return;
    SubtractBytes(GetGPUMemoryStats(), record.mCategory, record.mSize);
}

void GPUMemoryStats::RemoveRecord(GPUMemoryStats& stats, GPUMemoryRecord& record)
{
    if (record.mSize == 0)
        return;
    SubtractBytes(stats, record.mCategory, record.mSize);
    record.mSize = 0;
}

void GPUMemoryStats::SetRecordBytes(GPUMemoryStats& stats, GPUMemoryRecord& record, uint32_t size)
{
    if (record.mSize == size)
        return;
    SubtractBytes(stats, record.mCategory, record.mSize);
    record.mSize = size;
    AddBytes(stats, record.mCategory, size);
}

void GPUMemoryStats::SetRecordCategory(GPUMemoryStats& stats, GPUMemoryRecord& record, uint32_t category)
{
    if (record.mCategory == category)
        return;
    SubtractBytes(stats, record.mCategory, record.mSize);
    record.mCategory = category;
    AddBytes(stats, category, record.mSize);
}

void GPUMemoryStats::SetRecord(GPUMemoryStats& stats, GPUMemoryRecord& record, uint32_t category, uint32_t size)
{
    SubtractBytes(stats, record.mCategory, record.mSize);
    record.mCategory = category;
    record.mSize = size;
    AddBytes(stats, category, size);
}

void GPUMemoryStats::SetBufferRecord(GPUMemoryStats& stats, GPUMemoryRecord& record, const GFXPlatformBufferDesc& desc)
{
    SetRecord(stats, record, GetBufferMemoryCategory(desc), desc.mSize);
}

const char* GetGPUMemoryCategoryName(uint32_t category)
{
    return category < kNamedCategoryCount ? kGPUMemoryCategoryNames[category] : kGPUMemoryCategoryNames[0];
}

uint32_t GetBufferMemoryCategory(const GFXPlatformBufferDesc& desc)
{
    if (desc.mMemoryCategory != eGPUMemory_None)
        return desc.mMemoryCategory;
    if ((desc.mBufferUsage & eGFXBufferUsage_Uniform) != 0)
        return eGPUMemory_UniformBuffer;
    if ((desc.mBufferUsage & (eGFXBufferUsage_Vertex | eGFXBufferUsage_Index)) != 0)
        return desc.mResourceUsage != 0 ? eGPUMemory_DynamicMesh : eGPUMemory_StaticMesh;
    return eGPUMemory_GenericBuffer;
}
