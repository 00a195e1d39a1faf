// GPU classes, vendors, the texture memory budget, the model table and the word rules, without a
// device.

#include "core/text/String.h"
#include "render/GPUClasses.h"
#include "render/GPUModels.h"
#include "render/RenderDeviceCreation.h"
#include "render/config/RenderDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(GPUClasses, EveryIdRangeHasItsClassName)
{
    const struct
    {
        int32_t gpuId;
        const char* name;
    } cases[] = {
        {-7, "UnknownGPU"},           {0, "UnknownGPU"},
        {1, "LowEndMobile"},          {28, "LowEndMobile"},
        {29, "GenericLowEndMobile"},  {30, "MediumMobile"},
        {33, "MediumMobile"},         {34, "GenericMediumMobile"},
        {35, "HighEndMobile"},        {36, "HighEndMobile"},
        {37, "GenericHighEndMobile"}, {38, "UltraHighEndMobile"},
        {40, "UltraHighEndMobile"},   {41, "GenericUltraHighEndMobile"},
        {42, "LowEndDesktop"},        {52, "LowEndDesktop"},
        {53, "MediumStandard"},       {58, "MediumStandard"},
        {59, "HighEndStandard"},      {63, "HighEndStandard"},
        {1000, "HighEndStandard"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetGPUClassName(c.gpuId), c.name) << c.gpuId;
}

TEST(GPUClasses, VendorIdsComeFromThreePCIVendorsAndHaveNames)
{
    EXPECT_EQ(GetGPUVendorIdOfPCIVendor(0x1002), 1);
    EXPECT_EQ(GetGPUVendorIdOfPCIVendor(0x10DE), 2);
    EXPECT_EQ(GetGPUVendorIdOfPCIVendor(0x8086), 5);
    EXPECT_EQ(GetGPUVendorIdOfPCIVendor(0x1414), 0);
    EXPECT_EQ(GetGPUVendorIdOfPCIVendor(0), 0);
    const char* names[] = {"UnknownVendor", "AMD",     "NVIDIA",   "ARM",  "Imagination",
                           "Intel",         "Vivante", "Qualcomm", "Apple"};
    for (int32_t id = 0; id < 9; ++id)
        EXPECT_STREQ(GetGPUVendorName(id), names[id]) << id;
    EXPECT_STREQ(GetGPUVendorName(9), "UnknownVendor");
    EXPECT_STREQ(GetGPUVendorName(-1), "UnknownVendor");
}

TEST(GPUClasses, TextureBudgetIsTheMemoryLessHalfAGibibyteBetweenThreeAndFour)
{
    constexpr uint64_t kMiB = 1ull << 20;
    constexpr uint64_t kGiB = 1ull << 30;
    const struct
    {
        uint64_t dedicated;
        uint64_t budget;
    } cases[] = {
        {0, 3 * kGiB},           {512 * kMiB, 3 * kGiB},  {1 * kGiB, 3 * kGiB}, {3 * kGiB, 3 * kGiB},
        {4 * kGiB, 3584 * kMiB}, {4608 * kMiB, 4 * kGiB}, {8 * kGiB, 4 * kGiB}, {~0ull, 4 * kGiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTextureMemoryBudget(c.dedicated), c.budget) << c.dedicated;
}

TEST(GPUModels, TableHasItsSixtySevenRowsInOrder)
{
    size_t count = 0;
    const GPUModelRow* rows = GetGPUModelRows(count);
    ASSERT_EQ(count, 67u);
    EXPECT_STREQ(rows[0].name, "PowerVR SGX 544MP");
    EXPECT_EQ(rows[0].gpuId, 20);
    EXPECT_STREQ(rows[8].name, "Adreno 30");
    EXPECT_STREQ(rows[10].name, "Adreno 320");
    EXPECT_STREQ(rows[48].name, "NVIDIA GeForce GTX 970M");
    EXPECT_EQ(rows[48].gpuId, 59);
    EXPECT_STREQ(rows[66].name, "NVIDIA GeForce GTX 9XX");
    EXPECT_EQ(rows[66].gpuId, 62);
}

class GPUModelDetection : public ::testing::Test
{
protected:
    void SetUp() override { ReleaseRenderDevice(); }
    void TearDown() override { ReleaseRenderDevice(); }
};

TEST_F(GPUModelDetection, FirstRowFoundWinsSoShorterNamesListedFirstShadowLongerOnes)
{
    const struct
    {
        const char* description;
        int32_t gpuId;
    } cases[] = {
        {"NVIDIA GeForce GTX 970M", 59},
        {"NVIDIA GeForce GTX 980M", 60},
        {"PowerVR SGX 544MP2", 20},
        {"PowerVR SGX 544", 21},
        {"Qualcomm Adreno 305", 4},
        {"Adreno 306", 6},
        {"Adreno (TM) 308", 6},
        {"Adreno 320", 5},
        {"Adreno (TM) 320", 5},
        {"Adreno 20x", 3},
        {"Adreno 330", 7},
        {"Adreno 505", 11},
        {"Adreno 530", 30},
        {"Mali-450 MP4", 13}, // "Mali-450" stands first, with the same id
        {"ARM Mali-T880 MP12", 31},
        {"Apple A8X GPU", 32}, // "Apple A8" stands first
        {"Apple A9X GPU", 36}, // "Apple A9" stands first
        {"Apple A10 GPU", 40},
        {"Vivante GC1000", 1},
        {"NVIDIA Tegra 3", 2},
        {"PowerVR Rogue G6430", 26},
        {"Intel(R) HD Graphics Haswell", 42},
        {"NVIDIA GeForce GTX 7XXM", 55},
        {"NVIDIA GeForce GTX 7XX", 61},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderDevice::DetectGPUModel(String(c.description)), c.gpuId) << c.description;
    EXPECT_EQ(RenderDevice::GetGPUId(), 61) << "a hit stores its id";
}

TEST_F(GPUModelDetection, MissLeavesTheGPUIdAsItWas)
{
    EXPECT_EQ(RenderDevice::DetectGPUModel(String("NVIDIA GeForce GTX 970")), 0);
    EXPECT_EQ(RenderDevice::DetectGPUModel(String("Adreno (TM) 530")), 30);
    EXPECT_EQ(RenderDevice::DetectGPUModel(String("nvidia geforce gtx 970m")), 30) << "names compare exactly";
    EXPECT_EQ(RenderDevice::DetectGPUModel(String("")), 30);
    EXPECT_EQ(RenderDevice::GetGPUId(), 30);
}

TEST(GPUWordRules, ModelNumbersGiveIds)
{
    const struct
    {
        const char* description;
        int32_t gpuId;
    } cases[] = {
        {"Intel(R) HD Graphics 4600", 42},
        {"Intel(R) HD Graphics 4200", 42},
        {"Intel(R) HD Graphics 4199", 0},
        {"Intel(R) HD Graphics 5500", 43},
        {"Intel(R) HD Graphics 5300", 43},
        {"Intel(R) HD Graphics 6999", 43},
        {"Intel(R) HD Graphics 7000", 42},
        {"Intel(R) HD Graphics 530", 53},
        {"Intel(R) HD Graphics 3000", 0},
        {"Intel(R) HD Graphics Family", 0},
        {"Intel(R)  HD\tGraphics\r\n520", 53},
        {"intel(R) HD Graphics 4600", 0},
        {"NVIDIA GeForce GTX 970", 62},
        {"NVIDIA GeForce GTX 970M", 57},
        {"NVIDIA GeForce GTX 860M", 56},
        {"NVIDIA GeForce GTX 860", 56},
        {"NVIDIA GeForce GTX 760", 61},
        {"NVIDIA GeForce GT 750M", 55},
        {"NVIDIA GeForce GTX 660", 54},
        {"NVIDIA GeForce GTX 650M", 51},
        {"NVIDIA GeForce GTX 580", 50},
        {"NVIDIA GeForce GT 540M", 49},
        {"NVIDIA GeForce GTX 480", 48},
        {"NVIDIA GeForce GT 420M", 47},
        {"NVIDIA GeForce GT 330M", 46},
        {"NVIDIA GeForce GT 330", 46},
        {"NVIDIA GeForce GTX 260M", 44},
        {"NVIDIA GeForce GTX 260", 45},
        {"NVIDIA GeForce GTX 1080", 0},
        {"NVIDIA GeForce GTX 199", 0},
        {"NVIDIA GeForce GTX M", 0},
        {"NVIDIA GeForce GTX", 0},  // three words: no rule runs
        {"NVIDIA GeForce 970M", 0}, // three words
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyGPUByWords(String(c.description)), c.gpuId) << c.description;
}
} // namespace
