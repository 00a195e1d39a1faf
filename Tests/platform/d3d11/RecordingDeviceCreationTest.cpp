#include "RecordingDeviceFixture.h"

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// The device's adapter, through its DXGI face, as the render device finds it.
bool ReadAdapterDesc(ID3D11Device* device, DXGI_ADAPTER_DESC1& desc)
{
    Ref<IDXGIDevice1> dxgi;
    if (FAILED(device->QueryInterface(IID_IDXGIDevice1, reinterpret_cast<void**>(dxgi.Out()))))
        return false;
    Ref<IDXGIAdapter1> adapter;
    if (FAILED(dxgi->GetParent(IID_IDXGIAdapter1, reinterpret_cast<void**>(adapter.Out()))))
        return false;
    return SUCCEEDED(adapter->GetDesc1(&desc));
}

TEST_F(RecordingDeviceTest, DefaultAdapterIsHardwareFeatureLevel11_1With4GiB)
{
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_1, mLevel);
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_1, mDevice->GetFeatureLevel());
    DXGI_ADAPTER_DESC1 desc{};
    ASSERT_TRUE(ReadAdapterDesc(mDevice.Get(), desc));
    EXPECT_EQ(0u, desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE);
    EXPECT_EQ(4ull << 30, desc.DedicatedVideoMemory);
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options)));
    EXPECT_TRUE(options.ConstantBufferOffsetting && options.ConstantBufferPartialUpdate &&
                options.MapNoOverwriteOnDynamicConstantBuffer);
}

TEST_F(RecordingDeviceTest, DeviceAndEveryObjectAreInTheCensusUntilTheirLastRelease)
{
    ASSERT_EQ(1u, d3d11rec::Census().size());
    EXPECT_EQ(d3d11rec::ObjectKind::Device, d3d11rec::Census()[0].kind);
    Ref<ID3D11Buffer> buffer = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    ASSERT_EQ(2u, d3d11rec::Census().size());
    EXPECT_EQ(d3d11rec::ObjectKind::Buffer, d3d11rec::Census()[1].kind);
    buffer.Reset();
    EXPECT_EQ(1u, d3d11rec::Census().size());
}

class RecordingDeviceConfiguredTest : public RecordingDeviceTest
{
protected:
    void ConfigureBeforeDevice() override
    {
        d3d11rec::AdapterConfig adapter;
        adapter.description = u"Software Rasterizer";
        adapter.software = true;
        adapter.highestLevel = D3D_FEATURE_LEVEL_11_0;
        adapter.dedicatedVideoMemory = 1ull << 30;
        adapter.vendorId = 0x1414;
        d3d11rec::SetAdapters({adapter});
        D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
        d3d11rec::SetOptions(options);
    }
};

TEST_F(RecordingDeviceConfiguredTest, AdapterConfigurationAnswersEveryQuestion)
{
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, mLevel);
    DXGI_ADAPTER_DESC1 desc{};
    ASSERT_TRUE(ReadAdapterDesc(mDevice.Get(), desc));
    EXPECT_EQ(std::u16string(u"Software Rasterizer"), std::u16string(desc.Description));
    EXPECT_NE(0u, desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE);
    EXPECT_EQ(0x1414u, desc.VendorId);
    EXPECT_EQ(1ull << 30, desc.DedicatedVideoMemory);
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options)));
    EXPECT_FALSE(options.ConstantBufferOffsetting);
}

TEST_F(RecordingDeviceTest, FeatureLevelListGrantsTheFirstTheAdapterSupports)
{
    d3d11rec::AdapterConfig adapter;
    adapter.highestLevel = D3D_FEATURE_LEVEL_11_0;
    d3d11rec::SetAdapters({adapter});
    const D3D_FEATURE_LEVEL onlyNewest[] = {D3D_FEATURE_LEVEL_11_1};
    const D3D_FEATURE_LEVEL both[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* device = nullptr;
    D3D_FEATURE_LEVEL granted{};
    EXPECT_EQ(DXGI_ERROR_UNSUPPORTED, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, onlyNewest, 1,
                                                        D3D11_SDK_VERSION, &device, &granted, nullptr));
    EXPECT_EQ(nullptr, device);
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, both, 2, D3D11_SDK_VERSION,
                                      &device, &granted, nullptr));
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, granted);
    device->Release();
    const D3D_FEATURE_LEVEL unknown[] = {static_cast<D3D_FEATURE_LEVEL>(0x1234)};
    EXPECT_EQ(E_INVALIDARG, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, unknown, 1,
                                              D3D11_SDK_VERSION, &device, &granted, nullptr));
}

TEST_F(RecordingDeviceTest, InjectedDeviceFailuresAnswerAsConfigured)
{
    d3d11rec::FailDeviceCreation(E_OUTOFMEMORY);
    ID3D11Device* device = reinterpret_cast<ID3D11Device*>(1);
    ID3D11DeviceContext* context = reinterpret_cast<ID3D11DeviceContext*>(1);
    EXPECT_EQ(E_OUTOFMEMORY, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                               D3D11_SDK_VERSION, &device, nullptr, &context));
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(nullptr, context);
    d3d11rec::FailDeviceCreation(S_OK);

    d3d11rec::RefuseDevice1(true);
    ID3D11Device1* device1 = nullptr;
    EXPECT_EQ(E_NOINTERFACE, mDevice->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(&device1)));
    EXPECT_EQ(nullptr, device1);
    d3d11rec::RefuseDevice1(false);

    d3d11rec::HideAdapter(true);
    DXGI_ADAPTER_DESC1 desc{};
    EXPECT_FALSE(ReadAdapterDesc(mDevice.Get(), desc));
    d3d11rec::HideAdapter(false);
    EXPECT_TRUE(ReadAdapterDesc(mDevice.Get(), desc));
}

TEST_F(RecordingDeviceTest, NthCreationOfAKindFailsAndCountsItsBytes)
{
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 2);
    D3D11_BUFFER_DESC desc{256, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    Ref<ID3D11Buffer> first, second, third;
    EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, first.Out()));
    EXPECT_EQ(E_OUTOFMEMORY, mDevice->CreateBuffer(&desc, nullptr, second.Out()));
    EXPECT_FALSE(second);
    EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, third.Out()));
    d3d11rec::Counters counters = d3d11rec::GetCounters();
    EXPECT_EQ(2u, counters.created[static_cast<size_t>(d3d11rec::ObjectKind::Buffer)]);
    EXPECT_EQ(1u, counters.failedCreations[static_cast<size_t>(d3d11rec::ObjectKind::Buffer)]);
    EXPECT_EQ(256u, counters.failedBytes);
}

TEST_F(RecordingDeviceTest, FormatSupportComesFromTheFormatTable)
{
    struct Case
    {
        DXGI_FORMAT format;
        UINT present;
        UINT absent;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_DISPLAY,
         D3D11_FORMAT_SUPPORT_DEPTH_STENCIL},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_FORMAT_SUPPORT_DEPTH_STENCIL, D3D11_FORMAT_SUPPORT_SHADER_SAMPLE},
        {DXGI_FORMAT_BC1_UNORM, D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_TEXTURE2D,
         D3D11_FORMAT_SUPPORT_RENDER_TARGET},
        {DXGI_FORMAT_R16_UINT, D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER, D3D11_FORMAT_SUPPORT_SHADER_SAMPLE},
    };
    for (const Case& c : cases)
    {
        UINT support = 0;
        ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(c.format, &support)) << c.format;
        EXPECT_EQ(c.present, support & c.present) << c.format;
        EXPECT_EQ(0u, support & c.absent) << c.format;
    }
    UINT support = 1;
    EXPECT_EQ(E_FAIL, mDevice->CheckFormatSupport(static_cast<DXGI_FORMAT>(100), &support));
    EXPECT_EQ(0u, support);
}
} // namespace
