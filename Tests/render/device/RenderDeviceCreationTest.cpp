// Device creation on the recording device: the call made, the interfaces held, the classification
// of the adapter, the texture memory budget, and failed creation. Each case ends with the device
// released, no validation message and no live object.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "render/GPUClasses.h"
#include "render/RenderDeviceCreation.h"
#include "render/config/RenderDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int32_t> gDeviceFailures;

void RecordDeviceFailure(int32_t result)
{
    gDeviceFailures.push_back(result);
}

class RenderDeviceCreation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseRenderDevice();
        d3d11rec::ResetRecording();
        ASSERT_TRUE(d3d11rec::Census().empty()) << "objects of an earlier test are still alive";
        gDeviceFailures.clear();
        SetRenderDeviceFailureHook(&RecordDeviceFailure);
    }

    void TearDown() override
    {
        ReleaseRenderDevice();
        SetRenderDeviceFailureHook(nullptr);
        const std::vector<std::string> messages = d3d11rec::Messages();
        EXPECT_TRUE(messages.empty()) << "validation message: " << messages.front();
        EXPECT_TRUE(d3d11rec::Census().empty()) << d3d11rec::Census().size() << " objects still alive";
        d3d11rec::ResetRecording();
    }

    static void UseAdapter(const char16_t* description, uint32_t vendor, uint64_t memory, D3D_FEATURE_LEVEL level,
                           bool software = false)
    {
        d3d11rec::AdapterConfig adapter;
        adapter.description = description;
        adapter.vendorId = vendor;
        adapter.dedicatedVideoMemory = memory;
        adapter.highestLevel = level;
        adapter.software = software;
        d3d11rec::SetAdapters({adapter});
    }
};

constexpr uint64_t kGiB = 1ull << 30;

TEST_F(RenderDeviceCreation, DefaultAdapterIsHighEndStandardWithItsBudget)
{
    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(CreateRenderDevice());
    ASSERT_NE(RenderDevice::GetDevice(), nullptr);
    ASSERT_NE(RenderDevice::GetContext(), nullptr);
    EXPECT_EQ(RenderDevice::GetFeatureLevel(), D3D_FEATURE_LEVEL_11_1);
    EXPECT_EQ(RenderDevice::GetVendorId(), 2);
    EXPECT_EQ(RenderDevice::GetGPUId(), 63);
    EXPECT_STREQ(GetGPUClassName(RenderDevice::GetGPUId()), "HighEndStandard");
    EXPECT_EQ(RenderDevice::GetTextureMemoryBudget(), 3584ull << 20);

    // One creation call: hardware driver, BGRA support only, two levels, SDK version 7.
    const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_STREQ(calls.front().name, "D3D11CreateDevice");
    ASSERT_EQ(calls.front().argumentCount, 4);
    EXPECT_EQ(calls.front().arguments[0], uint64_t{D3D_DRIVER_TYPE_HARDWARE});
    EXPECT_EQ(calls.front().arguments[1], uint64_t{D3D11_CREATE_DEVICE_BGRA_SUPPORT});
    EXPECT_EQ(calls.front().arguments[2], 2u);
    EXPECT_EQ(calls.front().arguments[3], 7u);

    // A second call finds the device and makes none.
    ID3D11Device1* device = RenderDevice::GetDevice();
    EXPECT_TRUE(CreateRenderDevice());
    EXPECT_EQ(RenderDevice::GetDevice(), device);
    EXPECT_EQ(d3d11rec::CallCount("D3D11CreateDevice"), 1u);

    // Only the held interfaces keep the device: releasing them empties the census.
    ReleaseRenderDevice();
    EXPECT_TRUE(d3d11rec::Census().empty());
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
    EXPECT_EQ(RenderDevice::GetGPUId(), 0);
}

TEST_F(RenderDeviceCreation, AdaptersOutsideTheModelTableAreClassifiedByKind)
{
    const struct
    {
        const char16_t* description;
        uint32_t vendor;
        uint64_t memory;
        D3D_FEATURE_LEVEL level;
        bool software;
        int32_t gpuId;
        int32_t vendorId;
    } cases[] = {
        {u"Microsoft Basic Render Driver", 0x1414, 0, D3D_FEATURE_LEVEL_11_1, true, 52, 0},
        {u"NVIDIA GeForce GTX 970M", 0x10DE, 8 * kGiB, D3D_FEATURE_LEVEL_11_1, true, 59, 2},
        {u"Some Adapter", 0x1002, 2 * kGiB, D3D_FEATURE_LEVEL_11_1, false, 63, 1},
        {u"Some Adapter", 0x1002, 2 * kGiB - 1, D3D_FEATURE_LEVEL_11_1, false, 58, 1},
        {u"Some Adapter", 0x1002, 8 * kGiB, D3D_FEATURE_LEVEL_11_0, false, 58, 1},
        {u"NVIDIA GeForce GTX 1080", 0x10DE, 8 * kGiB, D3D_FEATURE_LEVEL_11_1, false, 63, 2},
        {u"NVIDIA GeForce GTX 1080", 0x10DE, 8 * kGiB, D3D_FEATURE_LEVEL_11_0, false, 58, 2},
        {u"NVIDIA GeForce GTX 860M", 0x10DE, 2 * kGiB, D3D_FEATURE_LEVEL_11_0, false, 56, 2},
        {u"Intel(R) HD Graphics 3000", 0x8086, 4 * kGiB, D3D_FEATURE_LEVEL_11_1, false, 52, 5},
        {u"Intel(R) HD Graphics 4600", 0x8086, 4 * kGiB, D3D_FEATURE_LEVEL_11_1, false, 42, 5},
        {u"Intel(R) HD Graphics", 0x8086, 4 * kGiB, D3D_FEATURE_LEVEL_11_1, false, 52, 5},
        {u"AMD Radeon\u00A0HD 7970 \u00E9", 0x1002, 3 * kGiB, D3D_FEATURE_LEVEL_11_1, false, 63, 1},
    };
    for (const auto& c : cases)
    {
        UseAdapter(c.description, c.vendor, c.memory, c.level, c.software);
        ASSERT_TRUE(CreateRenderDevice());
        EXPECT_EQ(RenderDevice::GetGPUId(), c.gpuId) << "case " << (&c - cases);
        EXPECT_EQ(RenderDevice::GetVendorId(), c.vendorId) << "case " << (&c - cases);
        EXPECT_EQ(RenderDevice::GetFeatureLevel(), c.level);
        ReleaseRenderDevice();
    }
}

TEST_F(RenderDeviceCreation, OneGibibyteAdapterGetsThreeGibibytesOfTextureBudget)
{
    UseAdapter(u"Small Adapter", 0x10DE, 1 * kGiB, D3D_FEATURE_LEVEL_11_1);
    ASSERT_TRUE(CreateRenderDevice());
    EXPECT_EQ(RenderDevice::GetTextureMemoryBudget(), 3 * kGiB);
    EXPECT_EQ(RenderDevice::GetGPUId(), 58);
    ReleaseRenderDevice();
    UseAdapter(u"Big Adapter", 0x10DE, 8 * kGiB, D3D_FEATURE_LEVEL_11_1);
    ASSERT_TRUE(CreateRenderDevice());
    EXPECT_EQ(RenderDevice::GetTextureMemoryBudget(), 4 * kGiB);
}

TEST_F(RenderDeviceCreation, RefusedDevice1HoldsNothingAndTheNextCallTriesAgain)
{
    d3d11rec::RefuseDevice1(true);
    EXPECT_TRUE(CreateRenderDevice());
    EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
    EXPECT_EQ(RenderDevice::GetContext(), nullptr);
    EXPECT_TRUE(d3d11rec::Census().empty()) << "the base device was released";
    EXPECT_EQ(RenderDevice::GetVendorId(), 2);
    EXPECT_TRUE(gDeviceFailures.empty()) << "no message";

    // The next call makes the device again; its adapter now hidden, the vendor stays as it was.
    d3d11rec::RefuseDevice1(false);
    d3d11rec::HideAdapter(true);
    EXPECT_TRUE(CreateRenderDevice());
    EXPECT_NE(RenderDevice::GetDevice(), nullptr);
    EXPECT_EQ(d3d11rec::CallCount("D3D11CreateDevice"), 2u);
    EXPECT_EQ(RenderDevice::GetGPUId(), 58);
    EXPECT_EQ(RenderDevice::GetVendorId(), 2);
}

TEST_F(RenderDeviceCreation, NoAdapterGivesMediumStandardAndNoBudget)
{
    d3d11rec::HideAdapter(true);
    ASSERT_TRUE(CreateRenderDevice());
    EXPECT_NE(RenderDevice::GetDevice(), nullptr);
    EXPECT_EQ(RenderDevice::GetGPUId(), 58);
    EXPECT_EQ(RenderDevice::GetVendorId(), 0);
    EXPECT_EQ(RenderDevice::GetTextureMemoryBudget(), 0u);
}

TEST_F(RenderDeviceCreation, FailedCreationTellsTheHookItsResultAndHoldsNothing)
{
    const HRESULT failures[] = {E_OUTOFMEMORY, DXGI_ERROR_UNSUPPORTED};
    for (HRESULT failure : failures)
    {
        gDeviceFailures.clear();
        d3d11rec::FailDeviceCreation(failure);
        EXPECT_FALSE(CreateRenderDevice());
        ASSERT_EQ(gDeviceFailures.size(), 1u);
        EXPECT_EQ(gDeviceFailures[0], failure);
        EXPECT_EQ(RenderDevice::GetDevice(), nullptr);
        EXPECT_EQ(RenderDevice::GetGPUId(), 0);
        EXPECT_TRUE(d3d11rec::Census().empty());
    }
    // No adapter at all is a failed creation too.
    d3d11rec::FailDeviceCreation(S_OK);
    d3d11rec::SetAdapters({});
    gDeviceFailures.clear();
    EXPECT_FALSE(CreateRenderDevice());
    EXPECT_EQ(gDeviceFailures.size(), 1u);
}
} // namespace
