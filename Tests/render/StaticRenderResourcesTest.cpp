#include "render/StaticRenderResources.h"

#include "GFXContextFixture.h"
#include "address/ResourceAddress.h"
#include "render/QXTexture.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/materials/GFXPlatformFormat.h"
#include "resources/ObjCacheMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

struct ToonRequest
{
    RenderFrameUpdateList* mpList;
    QXTexture* mpTexture;
    Color mFrom;
    Color mTo;
    int32_t mBands;
};
std::vector<ToonRequest> gToonRequests;

void RecordToonRequest(RenderFrameUpdateList* pList, QXTexture* pTexture, const Color& from, const Color& to,
                       int32_t bands)
{
    gToonRequests.push_back({pList, pTexture, from, to, bands});
}

class StaticRenderResourcesTest : public GFXContextFixture
{
protected:
    void SetUp() override
    {
        GFXContextFixture::SetUp();
        ASSERT_NE(StartContext(), nullptr);
        BuildEffectParameterTables();
        gToonRequests.clear();
        SetToonRampRequestHandler(&RecordToonRequest);
    }

    void TearDown() override
    {
        ReleaseStaticTextures();
        SetToonRampRequestHandler(nullptr);
        GFXContextFixture::TearDown();
    }
};

TEST_F(StaticRenderResourcesTest, EverySlotDrawsThroughAVertexStateOfItsOwnBuffers)
{
    ASSERT_TRUE(CreateStaticTextures());
    struct Row
    {
        uint32_t slot;
        int32_t kind;
        int32_t format;
        uint32_t offset;
    } rows[] = {
        {eStaticGeometry_UnitQuad, eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x2, 0},
        {eStaticGeometry_UnitQuad, eGFXPlatformAttribute_TexCoord, eGFXPlatformFormat_F32x2, 8},
        {eStaticGeometry_CenteredQuad, eGFXPlatformAttribute_TexCoord, eGFXPlatformFormat_F32x2, 8},
        {eStaticGeometry_FullScreenQuad, eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
        {eStaticGeometry_FullScreenQuad, eGFXPlatformAttribute_TexCoord, eGFXPlatformFormat_F32x3, 12},
        {eStaticGeometry_SolidSphere, eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
        {eStaticGeometry_ConeGrid, eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
        {eStaticGeometry_SolidBox, eGFXPlatformAttribute_Position, eGFXPlatformFormat_F32x3, 0},
    };
    for (const Row& row : rows)
    {
        StaticGeometry* geometry = GetStaticGeometry(row.slot, 0);
        ASSERT_NE(geometry, nullptr) << row.slot;
        ASSERT_TRUE(geometry->mpVertexState) << row.slot;
        const QXGFXVertexState& state = *geometry->mpVertexState;
        EXPECT_EQ(state.mVertexBufferCount, 1u) << row.slot;
        EXPECT_EQ(state.mpVertexBuffer[0], geometry->mpVertexBuffer.Get()) << row.slot;
        EXPECT_EQ(state.mIndexBufferCount, geometry->mpIndexBuffer ? 1u : 0u) << row.slot;
        if (geometry->mpIndexBuffer)
        {
            EXPECT_EQ(state.mpIndexBuffer[0], geometry->mpIndexBuffer.Get()) << row.slot;
        }
        const int32_t attribute = state.FindAttribute(row.kind, 0);
        ASSERT_GE(attribute, 0) << row.slot << " " << row.kind;
        EXPECT_EQ(state.mAttributes[attribute].mFormat, row.format) << row.slot;
        EXPECT_EQ(state.mAttributes[attribute].mBufferOffset, row.offset) << row.slot;
        EXPECT_EQ(state.mAttributes[attribute].mBufferIndex, 0u) << row.slot;
    }
}

TEST_F(StaticRenderResourcesTest, CreatesEverySlotOnceAndReleasesEverything)
{
    ASSERT_TRUE(CreateStaticTextures());
    for (uint32_t slot = 0; slot < kStaticGeometrySlotCount; ++slot)
    {
        StaticGeometry* geometry = GetStaticGeometry(slot, 5);
        if (slot == eStaticGeometry_Unused)
        {
            EXPECT_EQ(geometry, nullptr);
            continue;
        }
        ASSERT_NE(geometry, nullptr) << slot;
        EXPECT_EQ(geometry->GetRefCount(), 1) << slot;
        EXPECT_EQ(geometry->GetLastUsedFrame(), 5u);
        ASSERT_TRUE(geometry->mpVertexBuffer) << slot;
        EXPECT_NE(geometry->mpVertexBuffer->GetPlatformBuffer(), nullptr) << slot;
        EXPECT_EQ(static_cast<bool>(geometry->mpIndexBuffer), geometry->mLayout.mIndexCount > 0) << slot;
    }
    // The wire and solid boxes draw with the corners' vertex buffer.
    EXPECT_EQ(GetStaticGeometry(8, 0)->mpVertexBuffer.Get(), GetStaticGeometry(7, 0)->mpVertexBuffer.Get());
    EXPECT_EQ(GetStaticGeometry(9, 0)->mpVertexBuffer.Get(), GetStaticGeometry(7, 0)->mpVertexBuffer.Get());
    // A lower frame does not lower the last use.
    EXPECT_EQ(GetStaticGeometry(4, 2)->GetLastUsedFrame(), 5u);

    QXGFXBuffer* quads = GetStaticQuadIndexBuffer();
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(quads->mCount, 98304u);
    const auto* indices = static_cast<const uint16_t*>(quads->GetCPUData());
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices[98304 - 6], 65532);
    EXPECT_EQ(indices[98304 - 2], 65535);
    ASSERT_NE(GetStaticBevelRectIndexBuffer(), nullptr);
    EXPECT_EQ(GetStaticBevelRectIndexBuffer()->mCount, 42u);

    // Made again: nothing new.
    StaticGeometry* sphere = GetStaticGeometry(11, 0);
    QXTexture* white = GetFallbackTexture();
    ASSERT_TRUE(CreateStaticTextures());
    EXPECT_EQ(GetStaticGeometry(11, 0), sphere);
    EXPECT_EQ(GetStaticQuadIndexBuffer(), quads);
    EXPECT_EQ(GetFallbackTexture(), white);

    ReleaseStaticTextures();
    for (uint32_t slot = 0; slot < kStaticGeometrySlotCount; ++slot)
        EXPECT_EQ(GetStaticGeometry(slot, 0), nullptr);
    EXPECT_EQ(GetStaticQuadIndexBuffer(), nullptr);
    EXPECT_EQ(GetStaticBevelRectIndexBuffer(), nullptr);
    EXPECT_EQ(GetStaticEffectParameterBuffer(), nullptr);
    EXPECT_EQ(GetFallbackTexture(), nullptr);
    EXPECT_EQ(GetStaticBlackTexture(), nullptr);
    EXPECT_EQ(GetFallbackDeviceTexture(), nullptr);
    EXPECT_EQ(GetToonTextureCount(), 0u);
    ReleaseStaticTextures(); // harmless
}

// The colour streams are two buffers of the same words; the quad index buffer's CPU copy is what
// the device holds.
TEST_F(StaticRenderResourcesTest, LargeBuffersHoldTheirContentsOnTheDevice)
{
    ASSERT_TRUE(CreateStaticTextures());
    std::vector<uint8_t> colours(65535 * 4);
    for (size_t i = 0; i < colours.size(); i += 4)
    {
        const uint32_t opaqueBlack = 0xFF000000u;
        std::memcpy(colours.data() + i, &opaqueBlack, 4);
    }
    StaticGeometry* first = GetStaticGeometry(eStaticGeometry_ColorStream, 0);
    StaticGeometry* second = GetStaticGeometry(eStaticGeometry_ColorStreamSecond, 0);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    ASSERT_TRUE(first->mpVertexBuffer && second->mpVertexBuffer);
    EXPECT_NE(first->mpVertexBuffer.Get(), second->mpVertexBuffer.Get());
    EXPECT_NE(first->mpVertexBuffer->GetPlatformBuffer(), second->mpVertexBuffer->GetPlatformBuffer());
    for (StaticGeometry* stream : {first, second})
    {
        GFXPlatformBuffer* platform = stream->mpVertexBuffer->GetPlatformBuffer();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(d3d11rec::ReadBack(platform->mpBuffer, 0), colours);
    }

    QXGFXBuffer* quads = GetStaticQuadIndexBuffer();
    ASSERT_NE(quads, nullptr);
    ASSERT_NE(quads->GetPlatformBuffer(), nullptr);
    ASSERT_NE(quads->GetCPUData(), nullptr);
    EXPECT_EQ(quads->GetCPUDataCapacity(), 98304u);
    std::vector<uint8_t> indices(98304 * 2);
    for (uint32_t q = 0; q < 16384; ++q)
    {
        const uint16_t quad[6] = {uint16_t(4 * q),     uint16_t(4 * q + 1), uint16_t(4 * q + 2),
                                  uint16_t(4 * q + 2), uint16_t(4 * q + 3), uint16_t(4 * q)};
        std::memcpy(indices.data() + q * sizeof(quad), quad, sizeof(quad));
    }
    EXPECT_EQ(std::memcmp(quads->GetCPUData(), indices.data(), indices.size()), 0);
    EXPECT_EQ(d3d11rec::ReadBack(quads->GetPlatformBuffer()->mpBuffer, 0), indices);
}

TEST_F(StaticRenderResourcesTest, WhiteAndBlackTexturesLiveInTheObjectCache)
{
    ASSERT_TRUE(CreateStaticTextures());
    QXTexture* white = GetFallbackTexture();
    QXTexture* black = GetStaticBlackTexture();
    ASSERT_NE(white, nullptr);
    ASSERT_NE(black, nullptr);
    EXPECT_NE(white, black);
    EXPECT_EQ(white->mWidth, 1u);
    EXPECT_EQ(white->mHeight, 1u);
    // Their texels on the device: white opaque, black with alpha 0.
    ASSERT_NE(GetFallbackDeviceTexture(), nullptr);
    ASSERT_NE(GetStaticBlackDeviceTexture(), nullptr);
    EXPECT_EQ(d3d11rec::ReadBack(GetFallbackDeviceTexture()->GetD3DTexture(), 0),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(d3d11rec::ReadBack(GetStaticBlackDeviceTexture()->GetD3DTexture(), 0),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Find(ResourceAddress("vhcache:static_white_texture.d3dtx")).GetObject(), white);
    EXPECT_EQ(cache->Find(ResourceAddress("vhcache:static_black_texture.d3dtx")).GetObject(), black);
    // Handles let go, the cache keeps the textures: made again, the same ones are found.
    ReleaseStaticResourceHandles();
    EXPECT_EQ(GetFallbackTexture(), nullptr);
    ASSERT_TRUE(CreateStaticTextures());
    EXPECT_EQ(GetFallbackTexture(), white);
}

TEST_F(StaticRenderResourcesTest, StaticEffectParameterBufferHoldsTheDefaultBlocks)
{
    ASSERT_TRUE(CreateStaticTextures());
    QXGFXBuffer* buffer = GetStaticEffectParameterBuffer();
    if (RenderDevice::HasCapability(2))
    {
        EXPECT_EQ(buffer, nullptr);
        return;
    }
    ASSERT_NE(buffer, nullptr);
    uint32_t expected = 0;
    for (int32_t type = 0; type < kStaticEffectParameterTypeCount; ++type)
    {
        EXPECT_EQ(GetStaticEffectParameterOffset(type), expected) << type;
        EXPECT_EQ(expected % 64, 0u);
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        ASSERT_NE(desc, nullptr);
        if (desc->mValueType == 0 && desc->mSize > 0 && desc->mDefaultBlock != nullptr)
        {
            const auto* words = static_cast<const uint32_t*>(buffer->GetCPUData()) + expected;
            EXPECT_EQ(std::memcmp(words, desc->mDefaultBlock, desc->mSize * 4), 0) << type;
        }
        expected += (desc->mSize + 63) / 64 * 64;
    }
    EXPECT_EQ(buffer->mCount, expected);
    EXPECT_EQ(buffer->mStride, 4u);
}

TEST_F(StaticRenderResourcesTest, ToonTexturesAreMadeOncePerCutoff)
{
    ASSERT_TRUE(CreateStaticTextures());
    // Cut-off 0: the white texture, nothing made, nothing requested.
    EXPECT_EQ(GetToonTexture(nullptr, 0), GetFallbackTexture());
    EXPECT_EQ(GetToonTextureCount(), 0u);
    EXPECT_TRUE(gToonRequests.empty());

    auto* list = reinterpret_cast<RenderFrameUpdateList*>(&gToonRequests);
    QXTexture* four = GetToonTexture(list, 4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->mWidth, 64u);
    EXPECT_EQ(four->mHeight, 1u);
    EXPECT_EQ(GetToonTexture(list, 4), four);
    ASSERT_EQ(gToonRequests.size(), 1u);
    EXPECT_EQ(gToonRequests[0].mpList, list);
    EXPECT_EQ(gToonRequests[0].mpTexture, four);
    EXPECT_EQ(gToonRequests[0].mBands, 4);
    EXPECT_FLOAT_EQ(gToonRequests[0].mFrom.r, 0.7f);
    EXPECT_FLOAT_EQ(gToonRequests[0].mTo.g, 1.0f);
    EXPECT_NE(GetToonTexture(list, 3), four);
    EXPECT_EQ(GetToonTextureCount(), 2u);
    ReleaseStaticTextures();
    EXPECT_EQ(GetToonTextureCount(), 0u);
}

TEST_F(StaticRenderResourcesTest, MissingLookupTexturesAnswerNone)
{
    EXPECT_EQ(GetRandomLookupTexture(), nullptr);
    EXPECT_EQ(GetTetrahedralLookupTexture(), nullptr);
    EXPECT_EQ(GetSmaaAreaLookupTexture(), nullptr);
    EXPECT_EQ(GetSmaaSearchLookupTexture(), nullptr);
    EXPECT_EQ(GetNoiseTexture(7), nullptr);
    EXPECT_EQ(GetDefaultFont(), nullptr);
    EXPECT_STREQ(GetStaticLookupTextureName(eStaticLookup_Noise0 + 3), "mersenneNoiseTexture3.d3dtx");
    EXPECT_EQ(GetStaticLookupTextureName(kStaticLookupCount), nullptr);
}

// Every frame's set-up asks for the random lookup; one that was missing is found once it is listed.
TEST_F(StaticRenderResourcesTest, AMissingLookupIsFoundOnceListed)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(GetRandomLookupTexture(), nullptr);
    EXPECT_EQ(GetRandomLookupTexture(), nullptr);
    QXTexture lookup;
    HandleBase record = cache->RegisterEmbeddedObject(Symbol(GetStaticLookupTextureName(eStaticLookup_Random)), &lookup,
                                                      GetMetaClassDescription<QXTexture>());
    ASSERT_NE(record.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(GetRandomLookupTexture(), &lookup);
    EXPECT_EQ(GetRandomLookupTexture(), &lookup);
    EXPECT_EQ(GetTetrahedralLookupTexture(), nullptr);
    ReleaseStaticResourceHandles();
    cache->RemoveRecord(record.GetHandleObjectInfo());
}

TEST(StaticRenderTexelsTest, ToonRampBandsAndSolidColours)
{
    uint8_t texels[64 * 4];
    ComputeToonRampTexels(texels, Color(0.7f, 0.7f, 0.7f, 1.0f), Color(1, 1, 1, 1), 4);
    const uint8_t bands[4] = {178, 204, 229, 255};
    for (int i = 0; i < 64; ++i)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(texels[i * 4 + c], bands[i / 16]) << i;
        EXPECT_EQ(texels[i * 4 + 3], 255) << i;
    }
    EXPECT_EQ(ToonRampCutoff(4), 0.25390625f);

    // One band: a length of 64 and a step of the whole difference (never used inside the ramp).
    ComputeToonRampTexels(texels, Color(0.2f, 0.4f, 0.6f, 1.0f), Color(1, 1, 1, 1), 1);
    EXPECT_EQ(texels[63 * 4], 51);
    // Three bands of 22 texels: the third band starts at texel 44.
    ComputeToonRampTexels(texels, Color(0, 0, 0, 1), Color(1, 1, 1, 1), 3);
    EXPECT_EQ(texels[21 * 4], 0);
    EXPECT_EQ(texels[22 * 4], 127);
    EXPECT_EQ(texels[44 * 4], 255);
    // No bands at all is taken as one band, not a division by zero.
    ComputeToonRampTexels(texels, Color(0.5f, 0.5f, 0.5f, 1), Color(1, 1, 1, 1), 0);
    EXPECT_EQ(texels[63 * 4], 127);

    uint8_t texel[4];
    PackSolidColorTexel(texel, Color(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(texel[0], 0xFF);
    EXPECT_EQ(texel[1], 0x00);
    EXPECT_EQ(texel[2], 0x7F);
    EXPECT_EQ(texel[3], 0xFF);
}

} // namespace
