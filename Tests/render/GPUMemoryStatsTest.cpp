// The GPU memory accounting: the record operations on a statistics block, the categories of
// buffers and the category texts. After every operation the total equals the sum of the categories.

#include "render/GPUMemoryStats.h"
#include "render/d3d11/GFXPlatformBuffer.h"

#include <gtest/gtest.h>

namespace
{
uint64_t SumOfCategories(const GPUMemoryStats& stats)
{
    uint64_t sum = 0;
    for (const std::atomic<uint64_t>& counter : stats.mCategory)
        sum += counter.load();
    return sum;
}

#define EXPECT_TOTAL_IS_SUM(stats) EXPECT_EQ((stats).mTotal.load(), SumOfCategories(stats))

TEST(GPUMemoryStatsTest, RecordOperationsMoveTotalAndOneCategoryTogether)
{
    GPUMemoryStats stats;
    GPUMemoryRecord record;
    GPUMemoryStats::SetRecord(stats, record, eGPUMemory_DiffuseTexture, 1000);
    EXPECT_EQ(stats.mTotal.load(), 1000u);
    EXPECT_EQ(stats.mCategory[eGPUMemory_DiffuseTexture].load(), 1000u);
    EXPECT_TOTAL_IS_SUM(stats);

    GPUMemoryStats::SetRecordBytes(stats, record, 400);
    EXPECT_EQ(stats.mCategory[eGPUMemory_DiffuseTexture].load(), 400u);
    EXPECT_EQ(record.mSize, 400u);
    EXPECT_TOTAL_IS_SUM(stats);

    GPUMemoryStats::SetRecordCategory(stats, record, eGPUMemory_MiscTexture);
    EXPECT_EQ(stats.mCategory[eGPUMemory_DiffuseTexture].load(), 0u);
    EXPECT_EQ(stats.mCategory[eGPUMemory_MiscTexture].load(), 400u);
    EXPECT_EQ(stats.mTotal.load(), 400u);
    EXPECT_TOTAL_IS_SUM(stats);

    GPUMemoryStats::SetRecord(stats, record, eGPUMemory_StaticMesh, 64);
    EXPECT_EQ(stats.mCategory[eGPUMemory_MiscTexture].load(), 0u);
    EXPECT_EQ(stats.mCategory[eGPUMemory_StaticMesh].load(), 64u);
    EXPECT_TOTAL_IS_SUM(stats);

    GPUMemoryStats::RemoveRecord(stats, record);
    EXPECT_EQ(record.mSize, 0u);
    EXPECT_EQ(stats.mTotal.load(), 0u);
    EXPECT_TOTAL_IS_SUM(stats);
}

TEST(GPUMemoryStatsTest, SameSizeSameCategoryAndSizeZeroChangeNothing)
{
    GPUMemoryStats stats;
    GPUMemoryRecord record;
    GPUMemoryStats::SetRecord(stats, record, eGPUMemory_ShadowMap, 256);
    GPUMemoryStats::SetRecordBytes(stats, record, 256);
    GPUMemoryStats::SetRecordCategory(stats, record, eGPUMemory_ShadowMap);
    EXPECT_EQ(stats.mTotal.load(), 256u);
    EXPECT_EQ(stats.mCategory[eGPUMemory_ShadowMap].load(), 256u);

    GPUMemoryRecord empty{eGPUMemory_FontTexture, 0};
    GPUMemoryStats::RemoveRecord(stats, empty);
    GPUMemoryStats::SetRecordCategory(stats, empty, eGPUMemory_RenderTarget);
    EXPECT_EQ(empty.mCategory, uint32_t{eGPUMemory_RenderTarget});
    EXPECT_EQ(stats.mTotal.load(), 256u);
    EXPECT_EQ(stats.mCategory[eGPUMemory_RenderTarget].load(), 0u);
    EXPECT_TOTAL_IS_SUM(stats);
}

TEST(GPUMemoryStatsTest, ACategoryOutsideTheCountersStillKeepsTheSum)
{
    GPUMemoryStats stats;
    GPUMemoryRecord record;
    GPUMemoryStats::SetRecord(stats, record, 99, 10);
    EXPECT_EQ(stats.mTotal.load(), 10u);
    EXPECT_TOTAL_IS_SUM(stats);
    GPUMemoryStats::SetRecordCategory(stats, record, eGPUMemory_TextMesh);
    EXPECT_EQ(stats.mCategory[eGPUMemory_TextMesh].load(), 10u);
    EXPECT_TOTAL_IS_SUM(stats);
}

TEST(GPUMemoryStatsTest, BuffersAreAccountedByTheirUsage)
{
    struct BufferCase
    {
        uint32_t category, resourceUsage, bufferUsage, expected;
    };
    const BufferCase cases[] = {
        {0, 0, 0x50, eGPUMemory_GenericBuffer},
        {0, 0, eGFXBufferUsage_Uniform, eGPUMemory_UniformBuffer},
        {0, 2, eGFXBufferUsage_Uniform | eGFXBufferUsage_Vertex, eGPUMemory_UniformBuffer},
        {0, 0, eGFXBufferUsage_Vertex, eGPUMemory_StaticMesh},
        {0, 0, eGFXBufferUsage_Index, eGPUMemory_StaticMesh},
        {0, 3, eGFXBufferUsage_Index, eGPUMemory_DynamicMesh},
        {0, 4, eGFXBufferUsage_ShaderResource, eGPUMemory_GenericBuffer},
        {eGPUMemory_ParticleMesh, 2, eGFXBufferUsage_Vertex, eGPUMemory_ParticleMesh},
    };
    for (const BufferCase& c : cases)
    {
        GFXPlatformBufferDesc desc;
        desc.mMemoryCategory = c.category;
        desc.mResourceUsage = c.resourceUsage;
        desc.mBufferUsage = c.bufferUsage;
        desc.mSize = 300;
        EXPECT_EQ(GetBufferMemoryCategory(desc), c.expected) << c.bufferUsage << " " << c.resourceUsage;
        GPUMemoryStats stats;
        GPUMemoryRecord record;
        GPUMemoryStats::SetBufferRecord(stats, record, desc);
        EXPECT_EQ(record.mCategory, c.expected);
        EXPECT_EQ(stats.mCategory[c.expected].load(), 300u);
        EXPECT_TOTAL_IS_SUM(stats);
    }
}

TEST(GPUMemoryStatsTest, CategoryTexts)
{
    EXPECT_STREQ(GetGPUMemoryCategoryName(0), "Unknown");
    EXPECT_STREQ(GetGPUMemoryCategoryName(1), "Render Target");
    EXPECT_STREQ(GetGPUMemoryCategoryName(7), "AO Texture");
    EXPECT_STREQ(GetGPUMemoryCategoryName(13), "NPR Line Mesh");
    EXPECT_STREQ(GetGPUMemoryCategoryName(16), "Generic Buffer");
    EXPECT_STREQ(GetGPUMemoryCategoryName(20), "Uniform Buffer");
    EXPECT_STREQ(GetGPUMemoryCategoryName(21), "Streaming Uniform");
    EXPECT_STREQ(GetGPUMemoryCategoryName(22), "Unknown");
    EXPECT_STREQ(GetGPUMemoryCategoryName(0xFFFFFFFFu), "Unknown");
}
} // namespace
