#include "RecordingDeviceFixture.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/ResourceFacts.h"

#include <optional>
#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// A resource of another implementation: it answers its interfaces and describes itself, but is no
// memory object, so its facts can only come from its description.
template <class Interface, class Desc>
class DescribedOnly final : public d3d11rec::ComObject<Interface>
{
public:
    DescribedOnly(const Desc& desc, D3D11_RESOURCE_DIMENSION dimension) : mDesc(desc), mDimension(dimension) {}
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = mDimension; }
    void GetDesc(Desc* desc) override { *desc = mDesc; }

private:
    Desc mDesc;
    D3D11_RESOURCE_DIMENSION mDimension;
};

template <class Interface, class Desc>
Ref<ID3D11Resource> DescribedCopyOf(Interface* made, D3D11_RESOURCE_DIMENSION dimension)
{
    Desc desc{};
    made->GetDesc(&desc);
    return Ref<ID3D11Resource>(new DescribedOnly<Interface, Desc>(desc, dimension));
}

// A foreign resource describing itself as the given one does.
Ref<ID3D11Resource> ForeignCopyOf(ID3D11Buffer* made)
{
    return DescribedCopyOf<ID3D11Buffer, D3D11_BUFFER_DESC>(made, D3D11_RESOURCE_DIMENSION_BUFFER);
}

Ref<ID3D11Resource> ForeignCopyOf(ID3D11Texture2D* made)
{
    return DescribedCopyOf<ID3D11Texture2D, D3D11_TEXTURE2D_DESC>(made, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
}

Ref<ID3D11Resource> ForeignCopyOf(ID3D11Texture3D* made)
{
    return DescribedCopyOf<ID3D11Texture3D, D3D11_TEXTURE3D_DESC>(made, D3D11_RESOURCE_DIMENSION_TEXTURE3D);
}

void ExpectSameFacts(const d3d11rec::ResourceFacts& a, const d3d11rec::ResourceFacts& b, const char* name)
{
    EXPECT_EQ(a.dimension, b.dimension) << name;
    EXPECT_EQ(a.usage, b.usage) << name;
    EXPECT_EQ(a.cpuAccess, b.cpuAccess) << name;
    EXPECT_EQ(a.bindFlags, b.bindFlags) << name;
    EXPECT_EQ(a.miscFlags, b.miscFlags) << name;
    EXPECT_EQ(a.format, b.format) << name;
    EXPECT_EQ(a.width, b.width) << name;
    EXPECT_EQ(a.height, b.height) << name;
    EXPECT_EQ(a.depth, b.depth) << name;
    EXPECT_EQ(a.mipLevels, b.mipLevels) << name;
    EXPECT_EQ(a.arraySize, b.arraySize) << name;
    EXPECT_EQ(a.sampleCount, b.sampleCount) << name;
    EXPECT_EQ(a.structureStride, b.structureStride) << name;
}

// The device's own resources answer from the facts they keep; those must be what their description
// says, for every kind, including a full mip chain asked for with a count of 0.
TEST_F(RecordingDeviceTest, KeptResourceFactsMatchTheDescription)
{
    D3D11_BUFFER_DESC bufferDesc{
        96, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 12};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&bufferDesc, nullptr, buffer.Out()));
    D3D11_TEXTURE2D_DESC flatDesc = Texture2D(32, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DYNAMIC,
                                              D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE);
    Ref<ID3D11Texture2D> flat;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&flatDesc, nullptr, flat.Out()));
    D3D11_TEXTURE2D_DESC chainDesc =
        Texture2D(64, 16, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 3);
    Ref<ID3D11Texture2D> chain;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&chainDesc, nullptr, chain.Out()));
    D3D11_TEXTURE3D_DESC volumeDesc{16, 8, 4, 0, DXGI_FORMAT_R16_FLOAT, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ,
                                    0};
    Ref<ID3D11Texture3D> volume;
    ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&volumeDesc, nullptr, volume.Out()));

    struct Case
    {
        const char* name;
        ID3D11Resource* made;
        Ref<ID3D11Resource> foreign;
        UINT subresources;
    };
    std::vector<Case> cases;
    cases.push_back({"buffer", buffer.Get(), ForeignCopyOf(buffer.Get()), 1});
    cases.push_back({"texture", flat.Get(), ForeignCopyOf(flat.Get()), 1});
    cases.push_back({"mip chain array", chain.Get(), ForeignCopyOf(chain.Get()), 7 * 3});
    cases.push_back({"volume", volume.Get(), ForeignCopyOf(volume.Get()), 5});
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, d3d11rec::AsMemoryResource(c.made)) << c.name;
        EXPECT_EQ(nullptr, d3d11rec::AsMemoryResource(c.foreign.Get())) << c.name;
        d3d11rec::ResourceFacts kept, described;
        ASSERT_TRUE(d3d11rec::ReadResourceFacts(c.made, kept)) << c.name;
        ASSERT_TRUE(d3d11rec::ReadResourceFacts(c.foreign.Get(), described)) << c.name;
        ExpectSameFacts(kept, described, c.name);
        ExpectSameFacts(d3d11rec::AsMemoryResource(c.made)->facts, described, c.name);
        EXPECT_EQ(c.subresources, kept.SubresourceCount()) << c.name;
        // Found in place: the kept facts themselves, and for the foreign copy the scratch it filled.
        std::optional<d3d11rec::ResourceFacts> scratch;
        EXPECT_EQ(&d3d11rec::AsMemoryResource(c.made)->facts, d3d11rec::FindResourceFacts(c.made, scratch)) << c.name;
        EXPECT_FALSE(scratch.has_value()) << c.name;
        const d3d11rec::ResourceFacts* found = d3d11rec::FindResourceFacts(c.foreign.Get(), scratch);
        ASSERT_TRUE(scratch.has_value()) << c.name;
        EXPECT_EQ(&*scratch, found) << c.name;
        ExpectSameFacts(*found, described, c.name);
    }
}

// A resource this device did not make is refused by a map, however well it describes itself, and
// a resource of no known kind has no facts.
TEST_F(RecordingDeviceTest, ForeignResourcesAreRefused)
{
    D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Resource> foreign(
        new DescribedOnly<ID3D11Buffer, D3D11_BUFFER_DESC>(desc, D3D11_RESOURCE_DIMENSION_BUFFER));
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(E_INVALIDARG, mContext->Map(foreign.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    ExpectMessages(1);
    EXPECT_EQ(1u, d3d11rec::GetCounters().refusedMaps);

    Ref<ID3D11Resource> unknown(
        new DescribedOnly<ID3D11Buffer, D3D11_BUFFER_DESC>(desc, D3D11_RESOURCE_DIMENSION_UNKNOWN));
    d3d11rec::ResourceFacts facts;
    EXPECT_FALSE(d3d11rec::ReadResourceFacts(unknown.Get(), facts));
    EXPECT_FALSE(d3d11rec::ReadResourceFacts(nullptr, facts));
    std::optional<d3d11rec::ResourceFacts> scratch;
    EXPECT_EQ(nullptr, d3d11rec::FindResourceFacts(unknown.Get(), scratch));
    EXPECT_EQ(nullptr, d3d11rec::FindResourceFacts(nullptr, scratch));
}

// Identifiers are the same only when all 16 bytes are: one differing byte anywhere tells them apart.
TEST(RecordingInterfaceIds, SameIdComparesEveryByte)
{
    const IID base{0x01234567, 0x89ab, 0xcdef, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case
    {
        const char* name;
        IID other;
        bool same;
    };
    const Case cases[] = {
        {"identical", base, true},
        {"first word", {0x01234566, 0x89ab, 0xcdef, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"second field", {0x01234567, 0x89aa, 0xcdef, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"third field", {0x01234567, 0x89ab, 0xcdee, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"first tail byte", {0x01234567, 0x89ab, 0xcdef, {0, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"last tail byte", {0x01234567, 0x89ab, 0xcdef, {1, 2, 3, 4, 5, 6, 7, 9}}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.same, d3d11rec::SameId(base, c.other)) << c.name;
        EXPECT_EQ(c.same, d3d11rec::SameId(c.other, base)) << c.name;
        EXPECT_EQ(c.same, base == c.other) << c.name;
    }
}
// A format is found by its value, as what the table lists for it: every value found is the format
// asked for, the common ones with their block layout, and values the table lacks (past the indexed
// range too) are not found.
TEST(RecordingFormatTable, FindsEachListedFormatByItsValue)
{
    size_t listed = 0;
    for (uint32_t value = 0; value < 1024; ++value)
        if (const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(static_cast<DXGI_FORMAT>(value)))
        {
            EXPECT_EQ(value, static_cast<uint32_t>(info->format));
            ++listed;
        }
    EXPECT_GT(listed, 50u);
    struct Case
    {
        DXGI_FORMAT format;
        uint8_t bytesPerBlock;
        uint8_t blockSize;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1},      {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 1}, {DXGI_FORMAT_R16_FLOAT, 2, 1},
        {DXGI_FORMAT_R32G32B32A32_FLOAT, 16, 1}, {DXGI_FORMAT_BC1_UNORM, 8, 4},      {DXGI_FORMAT_BC3_UNORM, 16, 4},
    };
    for (const Case& c : cases)
    {
        const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(c.format);
        ASSERT_NE(nullptr, info) << c.format;
        EXPECT_EQ(c.bytesPerBlock, info->bytesPerBlock) << c.format;
        EXPECT_EQ(c.blockSize, info->blockSize) << c.format;
    }
    EXPECT_EQ(nullptr, d3d11formats::FindFormat(DXGI_FORMAT_UNKNOWN));
    EXPECT_EQ(nullptr, d3d11formats::FindFormat(static_cast<DXGI_FORMAT>(255)));
    EXPECT_EQ(nullptr, d3d11formats::FindFormat(static_cast<DXGI_FORMAT>(256)));
    EXPECT_EQ(nullptr, d3d11formats::FindFormat(static_cast<DXGI_FORMAT>(0x7fffffff)));
}
} // namespace
