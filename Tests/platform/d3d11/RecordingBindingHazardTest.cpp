#include "RecordingDeviceFixture.h"

#include <string>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

class RecordingBindingHazardTest : public RecordingDeviceTest
{
protected:
    void TearDown() override
    {
        mRead.Reset();
        mTarget.Reset();
        mTexture.Reset();
        RecordingDeviceTest::TearDown();
    }

    // A texture drawn into and read, with a view of each kind over all of it.
    void MakeTexture(UINT mips = 1, UINT slices = 1)
    {
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                      D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 0, mips, slices);
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, mTexture.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.Get(), nullptr, mRead.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mTexture.Get(), nullptr, mTarget.Out()));
    }

    d3d11rec::ContextSnapshot Snapshot()
    {
        d3d11rec::ContextSnapshot snapshot;
        EXPECT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
        return snapshot;
    }

    void SetTarget(ID3D11RenderTargetView* view, ID3D11DepthStencilView* depth = nullptr)
    {
        mContext->OMSetRenderTargets(view ? 1 : 0, view ? &view : nullptr, depth);
    }

    Ref<ID3D11Texture2D> mTexture;
    Ref<ID3D11ShaderResourceView> mRead;
    Ref<ID3D11RenderTargetView> mTarget;
};

// Binding a texture as a render target unbinds it from every stage that reads it (one message for
// each slot), on the device too: the view it held goes once the caller lets it go. Another texture
// bound beside it stays.
TEST_F(RecordingBindingHazardTest, ATargetUnbindsEveryInputOfItsTexture)
{
    MakeTexture();
    const D3D11_TEXTURE2D_DESC otherDesc =
        Texture2D(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
    Ref<ID3D11Texture2D> other;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&otherDesc, nullptr, other.Out()));
    Ref<ID3D11ShaderResourceView> otherRead;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(other.Get(), nullptr, otherRead.Out()));

    ID3D11ShaderResourceView* pair[] = {mRead.Get(), otherRead.Get()};
    ID3D11ShaderResourceView* read = mRead.Get();
    mContext->PSSetShaderResources(0, 2, pair);
    mContext->VSSetShaderResources(3, 1, &read);
    mContext->CSSetShaderResources(127, 1, &read);
    ExpectMessages(0);

    SetTarget(mTarget.Get());
    const std::vector<std::string> messages = d3d11rec::Messages();
    ExpectMessages(3);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::string::npos, messages[0].find("OMSetRenderTargets")) << messages[0];
    const d3d11rec::ContextSnapshot snapshot = Snapshot();
    EXPECT_EQ(nullptr, snapshot.shaderResources[d3d11rec::kPixelStage][0]);
    EXPECT_EQ(otherRead.Get(), snapshot.shaderResources[d3d11rec::kPixelStage][1]);
    EXPECT_EQ(nullptr, snapshot.shaderResources[d3d11rec::kVertexStage][3]);
    EXPECT_EQ(nullptr, snapshot.shaderResources[d3d11rec::kComputeStage][127]);
    EXPECT_EQ(mTarget.Get(), snapshot.renderTargets[0]);

    const size_t before = d3d11rec::Census().size();
    mRead.Reset();
    EXPECT_EQ(before - 1, d3d11rec::Census().size()) << "the device still held the view it read through";
}

// Binding as an input what an output writes binds null in that slot instead (one message); once
// the output is unbound, the same view binds.
TEST_F(RecordingBindingHazardTest, AnInputOfABoundTargetBindsAsNull)
{
    MakeTexture();
    SetTarget(mTarget.Get());
    ID3D11ShaderResourceView* read = mRead.Get();
    mContext->PSSetShaderResources(2, 1, &read);
    ExpectMessages(1);
    EXPECT_EQ(nullptr, Snapshot().shaderResources[d3d11rec::kPixelStage][2]);
    const size_t before = d3d11rec::Census().size();
    mRead.Reset();
    EXPECT_EQ(before - 1, d3d11rec::Census().size()) << "the device was handed the view anyway";
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.Get(), nullptr, mRead.Out()));
    read = mRead.Get();

    SetTarget(nullptr);
    mContext->PSSetShaderResources(2, 1, &read);
    ExpectMessages(0);
    EXPECT_EQ(mRead.Get(), Snapshot().shaderResources[d3d11rec::kPixelStage][2]);

    // ClearState forgets the outputs with everything else.
    SetTarget(mTarget.Get());
    ExpectMessages(1);
    mContext->ClearState();
    mContext->PSSetShaderResources(2, 1, &read);
    ExpectMessages(0);
}

// Subresources are apart when their mips, slices or planes are: a mip chain read at one level
// while the next is drawn, one slice read while another is drawn. Each row binds the input, then
// the output, and says whether the input was unbound.
TEST_F(RecordingBindingHazardTest, OnlyTheSubresourcesAViewReachesCollide)
{
    MakeTexture(3, 2);
    const auto readMips = [&](UINT first, UINT count, UINT slice) {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray = {first, count, slice, 1};
        Ref<ID3D11ShaderResourceView> view;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.Get(), &desc, view.Out()));
        return view;
    };
    const auto drawMip = [&](UINT mip, UINT slice) {
        D3D11_RENDER_TARGET_VIEW_DESC desc{};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray = {mip, slice, 1};
        Ref<ID3D11RenderTargetView> view;
        EXPECT_EQ(S_OK, mDevice->CreateRenderTargetView(mTexture.Get(), &desc, view.Out()));
        return view;
    };
    const struct
    {
        UINT readFirst, readCount, readSlice, drawMip, drawSlice;
        bool unbound;
    } kRows[] = {
        {0, 1, 0, 1, 0, false},  // mip 0 read, mip 1 drawn: how a mip chain is made
        {0, ~0u, 0, 1, 0, true}, // every mip read
        {1, 2, 0, 2, 0, true},   // mips 1 and 2 read, 2 drawn
        {0, 1, 0, 0, 1, false},  // another slice
        {2, 1, 1, 2, 1, true},
    };
    for (const auto& row : kRows)
    {
        Ref<ID3D11ShaderResourceView> read = readMips(row.readFirst, row.readCount, row.readSlice);
        Ref<ID3D11RenderTargetView> draw = drawMip(row.drawMip, row.drawSlice);
        ID3D11ShaderResourceView* view = read.Get();
        mContext->PSSetShaderResources(0, 1, &view);
        SetTarget(draw.Get());
        const bool unbound = Snapshot().shaderResources[d3d11rec::kPixelStage][0] == nullptr;
        EXPECT_EQ(row.unbound, unbound) << "mips " << row.readFirst << "+" << row.readCount << " slice "
                                        << row.readSlice << ", drawn mip " << row.drawMip << " slice " << row.drawSlice;
        ExpectMessages(row.unbound ? 1 : 0);
        mContext->ClearState();
    }
}

// A depth-stencil target writes the planes it does not keep read-only: depth read through a view
// while a read-only depth target tests against it stays bound, the stencil read while the stencil
// is written does not.
TEST_F(RecordingBindingHazardTest, AReadOnlyDepthTargetLeavesItsPlaneReadable)
{
    const D3D11_TEXTURE2D_DESC desc = Texture2D(16, 16, DXGI_FORMAT_R24G8_TYPELESS, D3D11_USAGE_DEFAULT,
                                                D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, 0);
    Ref<ID3D11Texture2D> depth;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, depth.Out()));
    const auto readPlane = [&](DXGI_FORMAT format) {
        D3D11_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = format;
        view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        view.Texture2D = {0, 1};
        Ref<ID3D11ShaderResourceView> made;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(depth.Get(), &view, made.Out()));
        return made;
    };
    const auto target = [&](UINT flags) {
        D3D11_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        view.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
        view.Flags = flags;
        Ref<ID3D11DepthStencilView> made;
        EXPECT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.Get(), &view, made.Out()));
        return made;
    };
    const struct
    {
        DXGI_FORMAT read;
        UINT flags;
        bool unbound;
    } kRows[] = {
        {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, 0, true},
        {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, D3D11_DSV_READ_ONLY_DEPTH, false},
        {DXGI_FORMAT_X24_TYPELESS_G8_UINT, D3D11_DSV_READ_ONLY_DEPTH, true},
        {DXGI_FORMAT_X24_TYPELESS_G8_UINT, D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL, false},
    };
    for (const auto& row : kRows)
    {
        Ref<ID3D11ShaderResourceView> read = readPlane(row.read);
        Ref<ID3D11DepthStencilView> written = target(row.flags);
        ID3D11ShaderResourceView* view = read.Get();
        mContext->PSSetShaderResources(0, 1, &view);
        SetTarget(nullptr, written.Get());
        EXPECT_EQ(row.unbound, Snapshot().shaderResources[d3d11rec::kPixelStage][0] == nullptr)
            << "format " << row.read << ", flags " << row.flags;
        ExpectMessages(row.unbound ? 1 : 0);
        mContext->ClearState();
    }
}

// Unordered-access views are outputs on both stages that bind them: a compute UAV unbinds the
// pixel stage's input of its buffer, and an input bound while a pixel UAV writes it binds as null.
TEST_F(RecordingBindingHazardTest, UnorderedAccessViewsAreOutputs)
{
    Ref<ID3D11Buffer> buffer =
        MakeBuffer(256, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE, 0,
                   D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS);
    D3D11_SHADER_RESOURCE_VIEW_DESC readDesc{};
    readDesc.Format = DXGI_FORMAT_R32_TYPELESS;
    readDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    readDesc.BufferEx = {0, 64, D3D11_BUFFEREX_SRV_FLAG_RAW};
    Ref<ID3D11ShaderResourceView> read;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(buffer.Get(), &readDesc, read.Out()));
    D3D11_UNORDERED_ACCESS_VIEW_DESC writeDesc{};
    writeDesc.Format = DXGI_FORMAT_R32_TYPELESS;
    writeDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    writeDesc.Buffer = {0, 64, D3D11_BUFFER_UAV_FLAG_RAW};
    Ref<ID3D11UnorderedAccessView> write;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.Get(), &writeDesc, write.Out()));

    ID3D11ShaderResourceView* view = read.Get();
    ID3D11UnorderedAccessView* uav = write.Get();
    mContext->PSSetShaderResources(4, 1, &view);
    mContext->CSSetUnorderedAccessViews(1, 1, &uav, nullptr);
    ExpectMessages(1);
    EXPECT_EQ(nullptr, Snapshot().shaderResources[d3d11rec::kPixelStage][4]);
    mContext->CSSetShaderResources(0, 1, &view);
    ExpectMessages(1);
    EXPECT_EQ(nullptr, Snapshot().shaderResources[d3d11rec::kComputeStage][0]);

    mContext->ClearState();
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 1, &uav, nullptr);
    mContext->VSSetShaderResources(0, 1, &view);
    ExpectMessages(1);
    EXPECT_EQ(nullptr, Snapshot().shaderResources[d3d11rec::kVertexStage][0]);
    // Keeping the UAVs keeps them as outputs.
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, D3D11_KEEP_UNORDERED_ACCESS_VIEWS,
                                                        nullptr, nullptr);
    mContext->VSSetShaderResources(0, 1, &view);
    ExpectMessages(1);
}
} // namespace
