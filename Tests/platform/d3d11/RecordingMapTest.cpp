#include "RecordingDeviceFixture.h"

#include "d3d11/recording/MemoryContext.h"
#include "d3d11/recording/MemoryDevice.h"
#include "d3d11/recording/MemoryObjects.h"

#include <cstring>
#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

TEST_F(RecordingDeviceTest, MapTypesFollowUsageAndCpuAccess)
{
    struct Case
    {
        D3D11_USAGE usage;
        UINT bind;
        UINT cpu;
        D3D11_MAP type;
        bool allowed;
    };
    const UINT read = D3D11_CPU_ACCESS_READ, write = D3D11_CPU_ACCESS_WRITE;
    const Case cases[] = {
        {D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, write, D3D11_MAP_WRITE_DISCARD, true},
        {D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, write, D3D11_MAP_WRITE_NO_OVERWRITE, true},
        {D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, write, D3D11_MAP_WRITE, false},
        {D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, write, D3D11_MAP_READ, false},
        {D3D11_USAGE_STAGING, 0, read, D3D11_MAP_READ, true},
        {D3D11_USAGE_STAGING, 0, read, D3D11_MAP_WRITE, false},
        {D3D11_USAGE_STAGING, 0, read | write, D3D11_MAP_READ_WRITE, true},
        {D3D11_USAGE_STAGING, 0, write, D3D11_MAP_WRITE, true},
        {D3D11_USAGE_STAGING, 0, read | write, D3D11_MAP_WRITE_DISCARD, false},
        {D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, D3D11_MAP_WRITE, false},
    };
    for (const Case& c : cases)
    {
        Ref<ID3D11Buffer> buffer = MakeBuffer(64, c.usage, c.bind, c.cpu);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        HRESULT result = mContext->Map(buffer.Get(), 0, c.type, 0, &mapped);
        EXPECT_EQ(c.allowed ? S_OK : E_INVALIDARG, result) << c.usage << " " << c.cpu << " " << c.type;
        ExpectMessages(c.allowed ? 0 : 1);
        if (SUCCEEDED(result))
            mContext->Unmap(buffer.Get(), 0);
    }
    EXPECT_EQ(5u, d3d11rec::GetCounters().refusedMaps);
}

TEST_F(RecordingDeviceTest, DiscardGivesPoisonAndNoOverwriteKeepsTheContents)
{
    Ref<ID3D11Buffer> buffer = MakeBuffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    const uint8_t* bytes = static_cast<const uint8_t*>(mapped.pData);
    EXPECT_EQ(0xdb, bytes[0]);
    EXPECT_EQ(0xdb, bytes[15]);
    std::memset(mapped.pData, 7, 16);
    mContext->Unmap(buffer.Get(), 0);
    EXPECT_EQ(std::vector<uint8_t>(16, 7), d3d11rec::ReadBack(buffer.Get(), 0));

    ASSERT_EQ(S_OK, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped));
    EXPECT_EQ(7, static_cast<const uint8_t*>(mapped.pData)[3]);
    static_cast<uint8_t*>(mapped.pData)[3] = 9;
    mContext->Unmap(buffer.Get(), 0);
    EXPECT_EQ(9, d3d11rec::ReadBack(buffer.Get(), 0)[3]);
}

TEST_F(RecordingDeviceTest, OneMapPerSubresourceAndUnmapOnlyWhatIsMapped)
{
    Ref<ID3D11Buffer> buffer = MakeBuffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    EXPECT_EQ(E_INVALIDARG, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    ExpectMessages(1);
    mContext->Unmap(buffer.Get(), 0);
    mContext->Unmap(buffer.Get(), 0);
    ExpectMessages(1);
}

// Maps open at once end in any order: each unmap ends its own, whichever was mapped last, and the
// bytes written through each mapping land in its own resource.
TEST_F(RecordingDeviceTest, MapsOpenAtOnceEndInAnyOrder)
{
    constexpr int kCount = 3;
    Ref<ID3D11Buffer> buffers[kCount];
    D3D11_MAPPED_SUBRESOURCE mapped[kCount] = {};
    for (int i = 0; i < kCount; ++i)
    {
        buffers[i] = MakeBuffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
        ASSERT_EQ(S_OK, mContext->Map(buffers[i].Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped[i]));
        // Device memory starts on a cache line, as a GPU's does, however small the buffer.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(mapped[i].pData) % 64) << i;
        std::memset(mapped[i].pData, 10 + i, 16);
    }
    bool open[kCount] = {true, true, true};
    for (int i : {1, 0, 2}) // the middle one, the oldest, then the only one left
    {
        mContext->Unmap(buffers[i].Get(), 0);
        ExpectMessages(0);
        open[i] = false;
        for (int j = 0; j < kCount; ++j)
            if (open[j])
            {
                D3D11_MAPPED_SUBRESOURCE twice{};
                EXPECT_EQ(E_INVALIDARG, mContext->Map(buffers[j].Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &twice))
                    << j << " is still mapped after " << i << " ended";
                ExpectMessages(1);
            }
    }
    for (int i = 0; i < kCount; ++i)
    {
        D3D11_MAPPED_SUBRESOURCE again{};
        ASSERT_EQ(S_OK, mContext->Map(buffers[i].Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &again));
        EXPECT_EQ(std::vector<uint8_t>(16, static_cast<uint8_t>(10 + i)),
                  std::vector<uint8_t>(static_cast<uint8_t*>(again.pData), static_cast<uint8_t*>(again.pData) + 16));
        mContext->Unmap(buffers[i].Get(), 0);
    }
    mContext->Unmap(buffers[1].Get(), 0);
    ExpectMessages(1);
}

// The memory context's map of a resource its caller already found (as the recorder hands it what
// its live cache holds) answers every case exactly as its map of the interface does.
TEST_F(RecordingDeviceTest, MemoryContextMapsAKnownResourceAsItMapsItsInterface)
{
    Ref<ID3D11Device1> device(new d3d11rec::MemoryDevice(d3d11rec::AdapterConfig{}, D3D_FEATURE_LEVEL_11_0));
    Ref<ID3D11DeviceContext1> context;
    device->GetImmediateContext1(context.Out());
    d3d11rec::MemoryContext* memory = d3d11rec::AsMemoryContext(context.Get());
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(nullptr, d3d11rec::AsMemoryContext(mContext.Get())); // the recorder is not the memory device

    const D3D11_BUFFER_DESC bufferDesc{16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, device->CreateBuffer(&bufferDesc, nullptr, buffer.Out()));
    const D3D11_TEXTURE2D_DESC textureDesc = Texture2D(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DYNAMIC,
                                                       D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&textureDesc, nullptr, texture.Out()));

    struct Case
    {
        ID3D11Resource* resource;
        UINT subresource;
        D3D11_MAP type;
        UINT flags;
        bool withOutput;
        HRESULT expected;
    };
    const Case cases[] = {
        {buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, true, S_OK},
        {buffer.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, D3D11_MAP_FLAG_DO_NOT_WAIT, true, S_OK},
        {buffer.Get(), 1, D3D11_MAP_WRITE_DISCARD, 0, true, E_INVALIDARG},
        {buffer.Get(), 0, D3D11_MAP_READ, 0, true, E_INVALIDARG},
        {buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0x2, true, E_INVALIDARG},
        {buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, false, E_INVALIDARG},
        {texture.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, true, S_OK},
        {texture.Get(), 1, D3D11_MAP_WRITE_DISCARD, 0, true, E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "subresource " << c.subresource << ", type " << c.type << ", flags "
                                        << c.flags);
        d3d11rec::MemoryResource* known = d3d11rec::AsMemoryResource(c.resource);
        ASSERT_NE(nullptr, known);
        D3D11_MAPPED_SUBRESOURCE byInterface{};
        D3D11_MAPPED_SUBRESOURCE byKnown{};
        EXPECT_EQ(c.expected,
                  context->Map(c.resource, c.subresource, c.type, c.flags, c.withOutput ? &byInterface : nullptr));
        if (c.expected == S_OK)
        {
            // Mapped already, whichever way it is asked.
            EXPECT_EQ(E_INVALIDARG, memory->MapKnown(*known, c.subresource, c.type, c.flags, &byKnown));
            context->Unmap(c.resource, c.subresource);
        }
        EXPECT_EQ(c.expected,
                  memory->MapKnown(*known, c.subresource, c.type, c.flags, c.withOutput ? &byKnown : nullptr));
        EXPECT_EQ(byInterface.RowPitch, byKnown.RowPitch);
        EXPECT_EQ(byInterface.DepthPitch, byKnown.DepthPitch);
        if (c.expected == S_OK)
        {
            EXPECT_EQ(E_INVALIDARG, context->Map(c.resource, c.subresource, c.type, c.flags, &byInterface));
            memory->UnmapKnown(*known, c.subresource);
        }
        memory->UnmapKnown(*known, c.subresource); // not mapped, or out of range: nothing happens
    }

    // The bytes written through a known map land tight, as through the interface.
    d3d11rec::MemoryResource* known = d3d11rec::AsMemoryResource(texture.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, memory->MapKnown(*known, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    ASSERT_EQ(256u, mapped.RowPitch);
    for (UINT row = 0; row < 3; ++row)
        std::memset(static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch, static_cast<int>(row + 1), 20);
    memory->UnmapKnown(*known, 0);
    const std::vector<uint8_t> bytes = d3d11rec::ReadBack(texture.Get(), 0);
    ASSERT_EQ(60u, bytes.size());
    EXPECT_EQ(1, bytes[19]);
    EXPECT_EQ(2, bytes[20]);
    EXPECT_EQ(3, bytes[59]);
}

TEST_F(RecordingDeviceTest, InjectedMapFailureAnswersTheGivenCode)
{
    Ref<ID3D11Buffer> buffer = MakeBuffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    d3d11rec::FailMaps(E_OUTOFMEMORY, 1);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(E_OUTOFMEMORY, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    ASSERT_EQ(S_OK, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    mContext->Unmap(buffer.Get(), 0);
}

TEST_F(RecordingDeviceTest, TexturePitchesArePaddedTo256BytesAndDataLandsTight)
{
    D3D11_TEXTURE2D_DESC desc = Texture2D(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DYNAMIC,
                                          D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(texture.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    EXPECT_EQ(256u, mapped.RowPitch);
    EXPECT_EQ(768u, mapped.DepthPitch);
    for (UINT row = 0; row < 3; ++row)
        std::memset(static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch, static_cast<int>(row + 1), 20);
    mContext->Unmap(texture.Get(), 0);
    std::vector<uint8_t> bytes = d3d11rec::ReadBack(texture.Get(), 0);
    ASSERT_EQ(60u, bytes.size());
    EXPECT_EQ(1, bytes[19]);
    EXPECT_EQ(2, bytes[20]);
    EXPECT_EQ(3, bytes[59]);
}

TEST_F(RecordingDeviceTest, StagingReadWaitsForTheCopyUnlessTold)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    const uint8_t contents[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Ref<ID3D11Buffer> source = MakeBuffer(8, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, contents);
    Ref<ID3D11Buffer> staging = MakeBuffer(8, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
    mContext->CopyResource(staging.Get(), source.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(DXGI_ERROR_WAS_STILL_DRAWING,
              mContext->Map(staging.Get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped));
    ASSERT_EQ(S_OK, mContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
    EXPECT_EQ(0, std::memcmp(contents, mapped.pData, 8));
    mContext->Unmap(staging.Get(), 0);
    EXPECT_EQ(d3d11rec::SubmittedWork(), d3d11rec::CompletedWork());
}

TEST_F(RecordingDeviceTest, UpdateSubresourceOnlyOnDefaultResources)
{
    const uint8_t bytes[16] = {};
    Ref<ID3D11Buffer> dynamic = MakeBuffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    mContext->UpdateSubresource(dynamic.Get(), 0, nullptr, bytes, 0, 0);
    ExpectMessages(1);

    Ref<ID3D11Buffer> target = MakeBuffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    const uint8_t part[4] = {9, 8, 7, 6};
    D3D11_BOX box{4, 0, 0, 8, 1, 1};
    mContext->UpdateSubresource1(target.Get(), 0, &box, part, 0, 0, 0);
    std::vector<uint8_t> expected(16, 0);
    std::memcpy(expected.data() + 4, part, 4);
    EXPECT_EQ(expected, d3d11rec::ReadBack(target.Get(), 0));
    D3D11_BOX outside{12, 0, 0, 20, 1, 1};
    mContext->UpdateSubresource(target.Get(), 0, &outside, part, 0, 0);
    ExpectMessages(1);
}

TEST_F(RecordingDeviceTest, BlockCompressedSizesCountWholeBlocks)
{
    // A static 100 x 60 BC1 texture: mip 3 is 12 x 7 pixels, 3 x 2 blocks of 8 bytes.
    D3D11_TEXTURE2D_DESC desc =
        Texture2D(100, 60, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    D3D11_TEXTURE2D_DESC made{};
    texture->GetDesc(&made);
    EXPECT_EQ(7u, made.MipLevels);
    EXPECT_EQ(48u, d3d11rec::ReadBack(texture.Get(), 3).size());
    EXPECT_EQ(8u, d3d11rec::ReadBack(texture.Get(), 6).size()) << "a 1 x 1 mip is one whole block";

    D3D11_TEXTURE2D_DESC ragged =
        Texture2D(10, 60, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateTexture2D(&ragged, nullptr, texture.Out()));
    ExpectMessages(1);
}

// A box is counted in the resource's blocks: 4 x 4 pixels of 8 bytes for BC1, one byte for a buffer.
TEST_F(RecordingDeviceTest, BoxesOfUpdatesAndCopiesCountTheResourcesBlocks)
{
    // A 16 x 8 BC1 texture: 4 x 2 blocks, rows of 32 bytes.
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(16, 8, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 1);
    Ref<ID3D11Texture2D> texture, copy;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, copy.Out()));
    std::vector<uint8_t> source(32);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    // Pixels 4-11 of both block rows: blocks 1 and 2, 16 bytes a row.
    const D3D11_BOX update{4, 0, 0, 12, 8, 1};
    mContext->UpdateSubresource(texture.Get(), 0, &update, source.data(), 16, 0);
    std::vector<uint8_t> expected(64, 0);
    std::memcpy(expected.data() + 8, source.data(), 16);
    std::memcpy(expected.data() + 32 + 8, source.data() + 16, 16);
    EXPECT_EQ(expected, d3d11rec::ReadBack(texture.Get(), 0));

    // Block (1, 1) copied to block (2, 0) of another.
    const D3D11_BOX block{4, 4, 0, 8, 8, 1};
    mContext->CopySubresourceRegion(copy.Get(), 0, 8, 0, 0, texture.Get(), 0, &block);
    std::vector<uint8_t> copied(64, 0);
    std::memcpy(copied.data() + 16, source.data() + 16, 8);
    EXPECT_EQ(copied, d3d11rec::ReadBack(copy.Get(), 0));

    // A buffer's box is in bytes.
    const D3D11_BUFFER_DESC bufferDesc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&bufferDesc, nullptr, buffer.Out()));
    const D3D11_BOX bytes{5, 0, 0, 21, 1, 1};
    mContext->UpdateSubresource(buffer.Get(), 0, &bytes, source.data(), 0, 0);
    std::vector<uint8_t> written(64, 0);
    std::memcpy(written.data() + 5, source.data(), 16);
    EXPECT_EQ(written, d3d11rec::ReadBack(buffer.Get(), 0));
    ExpectMessages(0);
}

TEST_F(RecordingDeviceTest, CubeArrayKeepsEverySubresource)
{
    // Two cubes of 16 x 16 RGBA8 with 5 mips: 12 faces of (1024 + 256 + 64 + 16 + 4) bytes.
    D3D11_TEXTURE2D_DESC desc =
        Texture2D(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 5, 12);
    desc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
    size_t total = 0;
    for (UINT sub = 0; sub < 60; ++sub)
        total += d3d11rec::ReadBack(texture.Get(), sub).size();
    EXPECT_EQ(16368u, total);
    EXPECT_TRUE(d3d11rec::ReadBack(texture.Get(), 60).empty());
}

TEST_F(RecordingDeviceTest, CopySubresourceRegionMovesTheBoxOnly)
{
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i);
    D3D11_SUBRESOURCE_DATA data{pixels.data(), 16, 0};
    D3D11_TEXTURE2D_DESC desc =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
    Ref<ID3D11Texture2D> source, target;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, source.Out()));
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, target.Out()));
    D3D11_BOX box{1, 1, 0, 3, 2, 1};
    mContext->CopySubresourceRegion(target.Get(), 0, 0, 3, 0, source.Get(), 0, &box);
    std::vector<uint8_t> bytes = d3d11rec::ReadBack(target.Get(), 0);
    std::vector<uint8_t> expected(64, 0);
    std::memcpy(expected.data() + 3 * 16, pixels.data() + 1 * 16 + 4, 8);
    EXPECT_EQ(expected, bytes);
    D3D11_BOX tooWide{0, 0, 0, 4, 1, 1};
    mContext->CopySubresourceRegion(target.Get(), 0, 2, 0, 0, source.Get(), 0, &tooWide);
    ExpectMessages(1);
}
// Bytes unlike their neighbours, so that a byte in the wrong place shows.
std::vector<uint8_t> Pattern(size_t bytes, uint8_t seed)
{
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + seed);
    return out;
}

struct TextureShape
{
    UINT width, height, depth; // depth 0: a 2D texture
    DXGI_FORMAT format;
    UINT rowBytes, rows; // of the tight layout
};

Ref<ID3D11Resource> MakeTexture(ID3D11Device* device, const TextureShape& shape, D3D11_USAGE usage, UINT bind, UINT cpu,
                                const void* initial)
{
    const UINT slices = shape.depth ? shape.depth : 1;
    D3D11_SUBRESOURCE_DATA data{initial, shape.rowBytes, shape.rowBytes * shape.rows};
    Ref<ID3D11Resource> resource;
    if (shape.depth == 0)
    {
        D3D11_TEXTURE2D_DESC desc{shape.width, shape.height, 1, 1, shape.format, {1, 0}, usage, bind, cpu, 0};
        EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, initial ? &data : nullptr,
                                                reinterpret_cast<ID3D11Texture2D**>(resource.Out())));
    }
    else
    {
        D3D11_TEXTURE3D_DESC desc{shape.width, shape.height, slices, 1, shape.format, usage, bind, cpu, 0};
        EXPECT_EQ(S_OK, device->CreateTexture3D(&desc, initial ? &data : nullptr,
                                                reinterpret_cast<ID3D11Texture3D**>(resource.Out())));
    }
    return resource;
}

// Rows whose bytes are whole multiples of 256 map at the tight pitches, others at padded ones; either
// way the caller sees the contents at the pitches the map gives, and its writes land tight.
TEST_F(RecordingDeviceTest, MapsReadAndWriteAtTheirPitchesWhateverTheRowSize)
{
    const TextureShape shapes[] = {
        {64, 3, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 256, 3}, // rows at the map's pitch
        {5, 3, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 20, 3},   // padded rows
        {256, 8, 0, DXGI_FORMAT_BC1_UNORM, 512, 2},     // block rows at the map's pitch
        {64, 2, 3, DXGI_FORMAT_R8G8B8A8_UNORM, 256, 2}, // slices at the map's pitch
        {5, 2, 3, DXGI_FORMAT_R8G8B8A8_UNORM, 20, 2},   // padded rows in slices
    };
    for (const TextureShape& shape : shapes)
    {
        const UINT slices = shape.depth ? shape.depth : 1;
        const size_t tight = static_cast<size_t>(shape.rowBytes) * shape.rows * slices;
        const std::vector<uint8_t> before = Pattern(tight, 1);
        const std::vector<uint8_t> after = Pattern(tight, 100);
        Ref<ID3D11Resource> texture = MakeTexture(mDevice.Get(), shape, D3D11_USAGE_STAGING, 0,
                                                  D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE, before.data());
        ASSERT_TRUE(texture) << shape.width;
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(texture.Get(), 0, D3D11_MAP_READ_WRITE, 0, &mapped));
        EXPECT_EQ((shape.rowBytes + 255) / 256 * 256, mapped.RowPitch) << shape.width;
        EXPECT_EQ(mapped.RowPitch * shape.rows, mapped.DepthPitch) << shape.width;
        auto* bytes = static_cast<uint8_t*>(mapped.pData);
        for (UINT slice = 0; slice < slices; ++slice)
            for (UINT row = 0; row < shape.rows; ++row)
            {
                const size_t tightRow = (static_cast<size_t>(slice) * shape.rows + row) * shape.rowBytes;
                uint8_t* mappedRow = bytes + slice * mapped.DepthPitch + row * mapped.RowPitch;
                EXPECT_EQ(0, std::memcmp(before.data() + tightRow, mappedRow, shape.rowBytes))
                    << shape.width << " slice " << slice << " row " << row;
                std::memcpy(mappedRow, after.data() + tightRow, shape.rowBytes);
            }
        mContext->Unmap(texture.Get(), 0);
        EXPECT_EQ(after, d3d11rec::ReadBack(texture.Get(), 0)) << shape.width;

        ASSERT_EQ(S_OK, mContext->Map(texture.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        EXPECT_EQ(0, std::memcmp(after.data() + shape.rowBytes,
                                 static_cast<const uint8_t*>(mapped.pData) + mapped.RowPitch, shape.rowBytes))
            << shape.width;
        mContext->Unmap(texture.Get(), 0);
    }
}

// A discard hands out poison, never the old contents, whether the map gives the bytes themselves or
// an area of its own; what the caller leaves unwritten keeps the poison.
TEST_F(RecordingDeviceTest, DiscardNeverShowsTheOldContents)
{
    const TextureShape shapes[] = {
        {64, 2, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 256, 2},
        {5, 2, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 20, 2},
    };
    for (const TextureShape& shape : shapes)
    {
        const std::vector<uint8_t> old(static_cast<size_t>(shape.rowBytes) * shape.rows, 7);
        Ref<ID3D11Resource> texture = MakeTexture(mDevice.Get(), shape, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE,
                                                  D3D11_CPU_ACCESS_WRITE, old.data());
        ASSERT_TRUE(texture) << shape.width;
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(texture.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        auto* bytes = static_cast<uint8_t*>(mapped.pData);
        for (UINT row = 0; row < shape.rows; ++row)
            EXPECT_EQ(
                std::vector<uint8_t>(shape.rowBytes, 0xdb),
                std::vector<uint8_t>(bytes + row * mapped.RowPitch, bytes + row * mapped.RowPitch + shape.rowBytes))
                << shape.width << " row " << row;
        std::memset(bytes, 3, shape.rowBytes);
        mContext->Unmap(texture.Get(), 0);
        std::vector<uint8_t> expected(old.size(), 0xdb);
        std::memset(expected.data(), 3, shape.rowBytes);
        EXPECT_EQ(expected, d3d11rec::ReadBack(texture.Get(), 0)) << shape.width;
    }
}

// Updates and copies land where the box says, whether source rows and slices lie back to back or at
// pitches of their own.
TEST_F(RecordingDeviceTest, UpdatesAndCopiesLandAtAnyPitch)
{
    // An 8 x 4 x 3 RGBA8 volume: rows of 32 bytes, slices of 128.
    const TextureShape volume{8, 4, 3, DXGI_FORMAT_R8G8B8A8_UNORM, 32, 4};
    struct Case
    {
        bool whole;
        D3D11_BOX box; // in texels
        UINT rowPitch, depthPitch;
    };
    const Case cases[] = {
        {true, {}, 32, 128},                 // tight: one copy
        {true, {}, 48, 192},                 // padded source rows
        {true, {}, 32, 160},                 // tight rows, padded source slices
        {false, {0, 1, 0, 8, 3, 3}, 32, 64}, // whole rows, part of each slice
        {false, {2, 1, 1, 6, 3, 3}, 16, 32}, // part of each row
        {false, {0, 2, 1, 8, 3, 2}, 0, 0},   // one whole row, pitches left to the device
    };
    for (const Case& c : cases)
    {
        const D3D11_BOX box = c.whole ? D3D11_BOX{0, 0, 0, 8, 4, 3} : c.box;
        const UINT rowBytes = (box.right - box.left) * 4;
        const UINT rowPitch = c.rowPitch ? c.rowPitch : rowBytes;
        const UINT depthPitch = c.depthPitch ? c.depthPitch : rowPitch * (box.bottom - box.top);
        const std::vector<uint8_t> source = Pattern(static_cast<size_t>(depthPitch) * (box.back - box.front), 5);
        std::vector<uint8_t> expected(32 * 4 * 3, 0);
        for (UINT z = box.front; z < box.back; ++z)
            for (UINT y = box.top; y < box.bottom; ++y)
                std::memcpy(expected.data() + z * 128 + y * 32 + box.left * 4,
                            source.data() + (z - box.front) * depthPitch + (y - box.top) * rowPitch, rowBytes);

        Ref<ID3D11Resource> target =
            MakeTexture(mDevice.Get(), volume, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, nullptr);
        mContext->UpdateSubresource(target.Get(), 0, c.whole ? nullptr : &box, source.data(), c.rowPitch, c.depthPitch);
        EXPECT_EQ(expected, d3d11rec::ReadBack(target.Get(), 0)) << box.left << " " << box.top << " " << rowPitch;

        // The same box copied from there to where it lies in another volume.
        Ref<ID3D11Resource> copy =
            MakeTexture(mDevice.Get(), volume, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, nullptr);
        mContext->CopySubresourceRegion(copy.Get(), 0, box.left, box.top, box.front, target.Get(), 0,
                                        c.whole ? nullptr : &box);
        EXPECT_EQ(expected, d3d11rec::ReadBack(copy.Get(), 0)) << box.left << " " << box.top << " " << rowPitch;
    }
}

// The memory context updates a resource it is handed directly as it updates one it is handed
// through its interface: the same bytes land, and the same updates are dropped.
TEST_F(RecordingDeviceTest, MemoryContextUpdatesAKnownResourceAsItUpdatesItsInterface)
{
    Ref<ID3D11Device1> device(new d3d11rec::MemoryDevice(d3d11rec::AdapterConfig{}, D3D_FEATURE_LEVEL_11_0));
    Ref<ID3D11DeviceContext1> context;
    device->GetImmediateContext1(context.Out());
    d3d11rec::MemoryContext* memory = d3d11rec::AsMemoryContext(context.Get());
    ASSERT_NE(nullptr, memory);

    struct Case
    {
        D3D11_USAGE usage;
        UINT subresource;
        bool withBox;
        bool withData;
        bool lands;
    };
    const Case cases[] = {
        {D3D11_USAGE_DEFAULT, 0, false, true, true},   // the whole surface
        {D3D11_USAGE_DEFAULT, 0, true, true, true},    // a box of it
        {D3D11_USAGE_DEFAULT, 1, false, true, false},  // past the last subresource
        {D3D11_USAGE_DEFAULT, 0, false, false, false}, // no bytes
        {D3D11_USAGE_DYNAMIC, 0, false, true, false},  // not a DEFAULT resource
    };
    const std::vector<uint8_t> source = Pattern(5 * 3 * 4, 7);
    const D3D11_BOX box{1, 1, 0, 4, 3, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "usage " << c.usage << ", subresource " << c.subresource << ", box "
                                        << c.withBox << ", data " << c.withData);
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, c.usage, D3D11_BIND_SHADER_RESOURCE,
                      c.usage == D3D11_USAGE_DYNAMIC ? static_cast<UINT>(D3D11_CPU_ACCESS_WRITE) : 0u);
        Ref<ID3D11Texture2D> byInterface;
        Ref<ID3D11Texture2D> byKnown;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, byInterface.Out()));
        ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, byKnown.Out()));
        d3d11rec::MemoryResource* known = d3d11rec::AsMemoryResource(byKnown.Get());
        ASSERT_NE(nullptr, known);
        const void* data = c.withData ? source.data() : nullptr;
        context->UpdateSubresource(byInterface.Get(), c.subresource, c.withBox ? &box : nullptr, data, 20, 60);
        memory->UpdateSubresourceKnown(*known, c.subresource, c.withBox ? &box : nullptr, data, 20, 60);
        const std::vector<uint8_t> landed = d3d11rec::ReadBack(byKnown.Get(), 0);
        EXPECT_EQ(d3d11rec::ReadBack(byInterface.Get(), 0), landed);
        EXPECT_EQ(c.lands, landed != std::vector<uint8_t>(landed.size(), 0));
    }
}

// A large update lands whatever page offset its source lies at from the texture's bytes (those whose
// destination lies a few bytes past the source in page offset are copied another way).
TEST_F(RecordingDeviceTest, LargeUpdatesLandFromEveryPageOffset)
{
    // RGBA8 squares of a few pages: 64 x 64 is 16 KiB, 33 x 33 is 4,356 bytes (not whole steps of 64).
    for (const UINT side : {64u, 33u})
    {
        const size_t bytes = size_t{side} * side * 4;
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(side, side, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
        d3d11rec::MemoryResource* resource = d3d11rec::AsMemoryResource(texture.Get());
        ASSERT_NE(nullptr, resource);
        const uintptr_t destination = reinterpret_cast<uintptr_t>(resource->subresources[0].bytes.Data());
        std::vector<uint8_t> storage(bytes + 4096);
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
        for (const size_t offset : {size_t{0}, size_t{1}, size_t{16}, size_t{31}, size_t{32}, size_t{4095}})
        {
            // The source at the offset asked for: destination - source = offset, modulo a page.
            uint8_t* source = storage.data() + (destination - offset - base) % 4096;
            const std::vector<uint8_t> texels = Pattern(bytes, static_cast<uint8_t>(offset + side));
            std::memcpy(source, texels.data(), bytes);
            mContext->UpdateSubresource(texture.Get(), 0, nullptr, source, side * 4, static_cast<UINT>(bytes));
            EXPECT_EQ(texels, d3d11rec::ReadBack(texture.Get(), 0)) << side << " x " << side << ", offset " << offset;
        }
    }
    ExpectMessages(0);
}

#if defined(__SANITIZE_ADDRESS__)
#define RECORDING_MAP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECORDING_MAP_TEST_ASAN 1
#endif
#endif

using RecordingMapDeathTest = RecordingDeviceTest;

// Whether the map gave the bytes themselves (a buffer) or an area of its own (padded texture rows),
// a write through its pointer after Unmap is caught.
TEST_F(RecordingMapDeathTest, AMappingUsedAfterUnmapIsCaughtUnderAddressSanitizer)
{
#ifndef RECORDING_MAP_TEST_ASAN
    GTEST_SKIP() << "only an AddressSanitizer build catches it";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<ID3D11Buffer> buffer = MakeBuffer(64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    const TextureShape padded{5, 3, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 20, 3};
    Ref<ID3D11Resource> texture = MakeTexture(mDevice.Get(), padded, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE,
                                              D3D11_CPU_ACCESS_WRITE, nullptr);
    for (ID3D11Resource* resource : {static_cast<ID3D11Resource*>(buffer.Get()), texture.Get()})
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(resource, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        mContext->Unmap(resource, 0);
        volatile uint8_t* stale = static_cast<uint8_t*>(mapped.pData);
        EXPECT_DEATH(stale[1] = 1, "heap-use-after-free");
    }
#endif
}
} // namespace
