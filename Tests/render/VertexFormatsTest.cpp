// The vertex semantic and element format tables the graphics platform context holds, and the
// searches over them.

#include "GFXContextFixture.h"
#include "d3d11/DxgiFormat.h"
#include "render/GFXVertexFormats.h"

namespace
{
class VertexFormatsTest : public GFXStartedContextFixture
{
};

TEST_F(VertexFormatsTest, EachAttributeKindHasItsSemantic)
{
    for (int32_t kind = 0; kind < kVertexSemanticCount; ++kind)
    {
        const VertexSemanticInfo* info = GetVertexSemanticInfo(kind);
        ASSERT_NE(info, nullptr) << kind;
        ASSERT_NE(info->mSemantic, nullptr) << kind;
        EXPECT_GE(info->mIndexCount, 1u) << kind;
    }
    EXPECT_STREQ(GetVertexSemanticInfo(0)->mSemantic, "POSITION");
    EXPECT_EQ(GetVertexSemanticInfo(0)->mIndexCount, 1u);
    EXPECT_STREQ(GetVertexSemanticInfo(4)->mSemantic, "BLENDINDICES");
    EXPECT_STREQ(GetVertexSemanticInfo(6)->mSemantic, "TEXCOORD");
    EXPECT_EQ(GetVertexSemanticInfo(1)->mIndexCount, 2u);
    EXPECT_EQ(GetVertexSemanticInfo(5)->mIndexCount, 2u);
    EXPECT_EQ(GetVertexSemanticInfo(6)->mIndexCount, 8u);
    EXPECT_EQ(GetVertexSemanticInfo(-1), nullptr);
    EXPECT_EQ(GetVertexSemanticInfo(kVertexSemanticCount), nullptr);
    // The tables are the context's.
    EXPECT_EQ(GetVertexSemanticInfo(2), &mpContext->mVertexSemantics[2]);
}

struct VertexFormatCase
{
    int32_t format;
    uint32_t size, scalar, log2, components, dxgi;
};

TEST_F(VertexFormatsTest, FormatRecordsGiveSizeScalarAndDirect3DFormat)
{
    const VertexFormatCase cases[] = {
        {eGFXPlatformFormat_None, 0, 0, 0, 0, DXGI_FORMAT_UNKNOWN},
        {eGFXPlatformFormat_F32, 4, 1, 2, 1, DXGI_FORMAT_R32_FLOAT},
        {eGFXPlatformFormat_F32x3, 12, 1, 2, 3, DXGI_FORMAT_R32G32B32_FLOAT},
        {eGFXPlatformFormat_F16x4, 8, 2, 1, 4, DXGI_FORMAT_R16G16B16A16_FLOAT},
        {eGFXPlatformFormat_U16, 2, 7, 1, 1, DXGI_FORMAT_R16_UINT},
        {eGFXPlatformFormat_U32, 4, 4, 2, 1, DXGI_FORMAT_R32_UINT},
        {eGFXPlatformFormat_SN16x2, 4, 6, 1, 2, DXGI_FORMAT_R16G16_SNORM},
        {eGFXPlatformFormat_S8, 1, 9, 0, 1, DXGI_FORMAT_R8_SINT},
        {eGFXPlatformFormat_UN8x4, 4, 12, 0, 4, DXGI_FORMAT_R8G8B8A8_UNORM},
        {eGFXPlatformFormat_SN11_SN11_SN10, 4, 13, 3, 3, DXGI_FORMAT_UNKNOWN},
        {eGFXPlatformFormat_SN10x3_S2, 4, 13, 3, 4, DXGI_FORMAT_UNKNOWN},
        {eGFXPlatformFormat_UN8x4_BGRA, 4, 12, 3, 4, DXGI_FORMAT_UNKNOWN},
    };
    for (const VertexFormatCase& c : cases)
    {
        const VertexFormatInfo* info = VertexFormatInfo::Get(c.format);
        ASSERT_NE(info, nullptr) << c.format;
        EXPECT_EQ(info->mSize, c.size) << c.format;
        EXPECT_EQ(info->mScalarType, c.scalar) << c.format;
        EXPECT_EQ(info->mScalarSizeLog2, c.log2) << c.format;
        EXPECT_EQ(info->mComponentCount, c.components) << c.format;
        EXPECT_EQ(GetVertexFormatDXGIFormat(c.format), c.dxgi) << c.format;
    }
    EXPECT_EQ(VertexFormatInfo::Get(-1), nullptr);
    EXPECT_EQ(VertexFormatInfo::Get(eGFXPlatformFormat_Count), nullptr);
    EXPECT_EQ(GetVertexFormatDXGIFormat(eGFXPlatformFormat_Count), uint32_t{DXGI_FORMAT_UNKNOWN});
    // Every element is whole scalars: size = components << log2 for the unpacked formats.
    for (int32_t format = 1; format < eGFXPlatformFormat_SN11_SN11_SN10; ++format)
    {
        const VertexFormatInfo* info = VertexFormatInfo::Get(format);
        EXPECT_EQ(info->mSize, info->mComponentCount << info->mScalarSizeLog2) << format;
    }
}

TEST_F(VertexFormatsTest, FindVertexFormatTakesTheFewestComponentsFirstOnATie)
{
    struct FindCase
    {
        uint32_t scalar, minimum;
        int32_t expected;
    };
    const FindCase cases[] = {
        {eGFXScalar_F32, 1, eGFXPlatformFormat_F32},
        {eGFXScalar_F32, 3, eGFXPlatformFormat_F32x3},
        {eGFXScalar_F16, 1, eGFXPlatformFormat_F16x2},
        {eGFXScalar_F16, 3, eGFXPlatformFormat_F16x4},
        {eGFXScalar_UN8, 3, eGFXPlatformFormat_UN8x4}, // before the BGRA one of the same size
        {eGFXScalar_Packed, 4, eGFXPlatformFormat_SN10x3_S2},
        {eGFXScalar_F32, 5, eGFXPlatformFormat_None},
        {99, 1, eGFXPlatformFormat_None},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(FindVertexFormat(c.scalar, c.minimum), c.expected) << c.scalar << " " << c.minimum;
}

TEST_F(VertexFormatsTest, LookUpsAnswerNothingWithoutAContext)
{
    ReleaseRenderDevice();
    EXPECT_EQ(VertexFormatInfo::Get(eGFXPlatformFormat_F32), nullptr);
    EXPECT_EQ(GetVertexSemanticInfo(0), nullptr);
    EXPECT_EQ(FindVertexFormat(eGFXScalar_F32, 1), eGFXPlatformFormat_None);
}
} // namespace
