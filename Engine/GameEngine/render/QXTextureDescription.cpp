// The descriptions of the texture resource and its records. The texture's members are stored in the
// order below; the four surface counts are described but never stored. A texture cannot be copied
// through its description.

#include "render/QXTexture.h"

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "properties/PropertySet.h"
#include "render/QXRenderResource.h"
#include "render/RenderContainers.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"

#include <cstddef>
#include <new>

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct EnumRow
{
    const char* mpName;
    int32_t mValue;
};

// Hangs the named values on a member, in declaration order.
template <size_t N>
void AddEnumRows(MetaMemberDescription& member, MetaEnumDescription (&records)[N], const EnumRow (&rows)[N])
{
    member.mFlags |= MetaMemberDescription::eFlag_Enum;
    for (size_t i = 0; i < N; ++i)
    {
        records[i] = MetaEnumDescription();
        records[i].mpEnumName = rows[i].mpName;
        records[i].mEnumIntValue = rows[i].mValue;
        member.AddEnumValue(&records[i]);
    }
}

constexpr EnumRow kSurfaceFormats[] = {
    {"eSurface_Unknown", -1},
    {"eSurface_ARGB8", 0},
    {"eSurface_ARGB16", 1},
    {"eSurface_RGB565", 2},
    {"eSurface_ARGB1555", 3},
    {"eSurface_ARGB4", 4},
    {"eSurface_ARGB2101010", 5},
    {"eSurface_R16", 6},
    {"eSurface_RG16", 7},
    {"eSurface_RGBA16", 8},
    {"eSurface_RG8", 9},
    {"eSurface_RGBA8", 10},
    {"eSurface_A8", 16},
    {"eSurface_L8", 17},
    {"eSurface_AL8", 18},
    {"eSurface_L16", 19},
    {"eSurface_R16F", 32},
    {"eSurface_RG16F", 33},
    {"eSurface_RGBA16F", 34},
    {"eSurface_R32F", 35},
    {"eSurface_RG32F", 36},
    {"eSurface_RGBA32F", 37},
    {"eSurface_DepthPCF16", 48},
    {"eSurface_DepthPCF24", 49},
    {"eSurface_Depth16", 50},
    {"eSurface_Depth24", 51},
    {"eSurface_DepthStencil32", 52},
    {"eSurface_Depth32F", 53},
    {"eSurface_Depth32F_Stencil8", 54},
    {"eSurface_DXT1", 64},
    {"eSurface_DXT3", 65},
    {"eSurface_DXT5", 66},
    {"eSurface_DXT5A", 67},
    {"eSurface_DXN", 68},
    {"eSurface_CTX1", 69},
    {"eSurface_BC6", 70},
    {"eSurface_BC7", 71},
    {"eSurface_PVRTC2", 80},
    {"eSurface_PVRTC4", 81},
    {"eSurface_PVRTC2a", 82},
    {"eSurface_PVRTC4a", 83},
};
constexpr EnumRow kLayouts[] = {
    {"eTextureLayout_Unknown", -1}, {"eTextureLayout_2D", 0},      {"eTextureLayout_Cube", 1},
    {"eTextureLayout_3D", 2},       {"eTextureLayout_2DArray", 3}, {"eTextureLayout_CubeArray", 4},
};
constexpr EnumRow kGammas[] = {
    {"eSurfaceGamma_Unknown", -1},
    {"eSurfaceGamma_Linear", 0},
    {"eSurfaceGamma_sRGB", 1},
};
constexpr EnumRow kMultisamples[] = {
    {"eSurfaceMultisample_None", 0}, {"eSurfaceMultisample_2x", 1},  {"eSurfaceMultisample_4x", 2},
    {"eSurfaceMultisample_8x", 3},   {"eSurfaceMultisample_16x", 4},
};
constexpr EnumRow kUsages[] = {
    {"eResourceUsage_Static", 0},
    {"eResourceUsage_Dynamic", 1},
    {"eResourceUsage_System", 2},
};
constexpr EnumRow kTextureKinds[] = {
    {"eTxUnknown", 0},
    {"eTxStandard", 15},
    {"eTxLightmap_V0", 1},
    {"eTxBumpmap", 2},
    {"eTxNormalMap", 3},
    {"eTxSubsurfaceScatteringMap_V0", 6},
    {"eTxSubsurfaceScatteringMap", 7},
    {"eTxDetailMap", 8},
    {"eTxStaticShadowMap", 9},
    {"eTxLightmapHDR", 10},
    {"eTxLightmapHDRScaled", 17},
    {"eTxSDFDetailMap", 11},
    {"eTxEnvMap", 12},
    {"eTxSpecularColor", 13},
    {"eTxToonLookup", 14},
    {"eTxOutlineDiscontinuity", 16},
    {"eTxEmissiveMap", 18},
    {"eTxParticleProperties", 19},
    {"eTxNormalGlossMap", 22},
    {"eTxLookup", 23},
    {"eTxAmbientOcclusion", 24},
    {"eTxPrefilteredEnvCubeMapHDR", 25},
    {"eTxBrushLookupMap", 26},
    {"eTxVector2Map", 27},
    {"eTxNormalDxDyMap", 28},
    {"eTxPackedSDFDetailMap", 29},
    {"eTxSingleChannelSDFDetailMap", 30},
    {"eTxLightmapDirection", 31},
    {"eTxLightmapStaticShadows", 32},
    {"eTxLightStaticShadowMapAtlas", 33},
    {"eTxLightStaticShadowMap", 34},
    {"eTxPrefilteredEnvCubeMapHDRScaled", 35},
};
constexpr EnumRow kAlphaModes[] = {
    {"eTxAlphaUnkown", -1},
    {"eTxNoAlpha", 0},
    {"eTxAlphaTest", 1},
    {"eTxAlphaBlend", 2},
};
constexpr EnumRow kColorModes[] = {
    {"eTxColorUnknown", -1},  {"eTxColorFull", 0},           {"eTxColorBlack", 1},
    {"eTxColorGrayscale", 2}, {"eTxColorGrayscaleAlpha", 3},
};

QXTexture* TextureOf(void* pObj)
{
    return static_cast<QXTexture*>(pObj);
}

int32_t TextureSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return TextureOf(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

int32_t TextureSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return TextureOf(pObj)->SerializeComplete(*static_cast<MetaStream*>(pUserData));
}

int32_t TextureSetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    TextureOf(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

int32_t TextureGetLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData != nullptr)
        *static_cast<float*>(pUserData) = -1.0f;
    return eMetaOp_Succeed;
}

int32_t TextureAttachToController(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t TextureHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (pUserData != nullptr)
        static_cast<HandleObjectInfo*>(pUserData)->SetSizeBytes(sizeof(QXTexture));
    return result;
}

int32_t TextureLoad(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj != nullptr)
        TextureOf(pObj)->MakeFullyResident();
    return eMetaOp_Succeed;
}

int32_t TextureDeleteObject(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    QXRenderResource::Release(TextureOf(pObj));
    return eMetaOp_Succeed;
}

int32_t TextureGetMemorySize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        *static_cast<int32_t*>(pUserData) = static_cast<int32_t>(TextureOf(pObj)->mGPUMemory.mSize & 0x7FFFFFFF);
    return eMetaOp_Succeed;
}

// The flag is always stored as false; a stored true is followed by a property set, which is read
// into a set of its own and dropped.
int32_t ToolPropsSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    MetaStream& stream = *static_cast<MetaStream*>(pUserData);
    ToolProps& props = *static_cast<ToolProps*>(pObj);
    if (!stream.IsRead())
    {
        bool stored = false;
        stream.SerializeBool(&stored);
        return eMetaOp_Succeed;
    }
    stream.SerializeBool(&props.mbHasProps);
    if (!props.mbHasProps)
        return eMetaOp_Succeed;
    PropertySet* dropped = new (std::nothrow) PropertySet();
    if (dropped == nullptr)
        return eMetaOp_OutOfMemory;
    const int32_t result = MetaSerializeObject(&stream, dropped, GetMetaClassDescription<PropertySet>());
    delete dropped;
    return result;
}

int32_t BinaryBufferSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    MetaStream& stream = *static_cast<MetaStream*>(pUserData);
    BinaryBuffer& buffer = *static_cast<BinaryBuffer*>(pObj);
    uint32_t size = buffer.mDataSize;
    stream.SerializeUInt32(&size);
    if (stream.IsRead())
    {
        buffer.Clear();
        // A size beyond what the stream still holds is skipped like a failed allocation.
        if (size != 0 && (!stream.CountFits(size, 1) || !buffer.Assign(size, nullptr, 8)))
        {
            stream.Advance(static_cast<int32_t>(size & 0x7FFFFFFF));
            return eMetaOp_OutOfMemory;
        }
    }
    if (buffer.mDataSize != 0)
        stream.SerializeBytes(buffer.mpData, buffer.mDataSize);
    return eMetaOp_Succeed;
}

void* NewTexture()
{
    return new (std::nothrow) QXTexture();
}

void DeleteTexture(void* pObj)
{
    delete TextureOf(pObj);
}

void ConstructTexture(void* pStorage)
{
    if (pStorage != nullptr)
        ::new (pStorage) QXTexture();
}

void DestroyTexture(void* pObj)
{
    if (pObj != nullptr)
        TextureOf(pObj)->~QXTexture();
}

// No copy construction: a texture is never copied through its description.
constexpr MetaObjectFunctions kTextureFunctions{&NewTexture, &DeleteTexture,  &ConstructTexture,
                                                nullptr,     &DestroyTexture, nullptr};

void DescribeTexture(MetaClassDescription* d)
{
    using T = QXTexture;
    static MetaMemberDescription sMembers[32];
    static MetaEnumDescription sFormats[std::size(kSurfaceFormats)];
    static MetaEnumDescription sLayouts[std::size(kLayouts)];
    static MetaEnumDescription sGammas[std::size(kGammas)];
    static MetaEnumDescription sMultisamples[std::size(kMultisamples)];
    static MetaEnumDescription sUsages[std::size(kUsages)];
    static MetaEnumDescription sKinds[std::size(kTextureKinds)];
    static MetaEnumDescription sAlphaModes[std::size(kAlphaModes)];
    static MetaEnumDescription sColorModes[std::size(kColorModes)];
    static MetaOperationDescription sOperations[9];
    BeginDescription(d, "QXTexture", MetaClassDescription::eFlag_RenderResource, static_cast<int32_t>(sizeof(T)),
                     &kTextureFunctions);
    d->mpExt = "d3dtx";
    constexpr uint32_t kNotStored = MetaMemberDescription::eFlag_NotSerialised;
    AddMemberRows(
        d, sMembers,
        {
            {"mVersion", offsetof(T, mVersion), &GetMetaClassDescription<int32_t>},
            {"mSamplerState", offsetof(T, mSamplerState), &GetMetaClassDescription<QXSamplerStateBlock>},
            {"mPlatform", offsetof(T, mPlatform), &GetMetaClassDescription<EnumPlatformType>},
            {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
            {"mImportName", offsetof(T, mImportName), &GetMetaClassDescription<String>},
            {"mImportScale", offsetof(T, mImportScale), &GetMetaClassDescription<float>},
            {"mToolProps", offsetof(T, mToolProps), &GetMetaClassDescription<ToolProps>},
            {"mNumMipLevels", offsetof(T, mNumMipLevels), &GetMetaClassDescription<uint32_t>},
            {"mWidth", offsetof(T, mWidth), &GetMetaClassDescription<uint32_t>},
            {"mHeight", offsetof(T, mHeight), &GetMetaClassDescription<uint32_t>},
            {"mDepth", offsetof(T, mDepth), &GetMetaClassDescription<uint32_t>},
            {"mArraySize", offsetof(T, mArraySize), &GetMetaClassDescription<uint32_t>},
            {"mSurfaceFormat", offsetof(T, mSurfaceFormat), &GetMetaClassDescription<int32_t>},
            {"mTextureLayout", offsetof(T, mTextureLayout), &GetMetaClassDescription<int32_t>},
            {"mSurfaceGamma", offsetof(T, mSurfaceGamma), &GetMetaClassDescription<int32_t>},
            {"mSurfaceMultisample", offsetof(T, mSurfaceMultisample), &GetMetaClassDescription<int32_t>},
            {"mResourceUsage", offsetof(T, mResourceUsage), &GetMetaClassDescription<int32_t>},
            {"mType", offsetof(T, mType), &GetMetaClassDescription<int32_t>},
            {"mSwizzle", offsetof(T, mSwizzle), &GetMetaClassDescription<RenderSwizzleParams>},
            {"mSpecularGlossExponent", offsetof(T, mSpecularGlossExponent), &GetMetaClassDescription<float>},
            {"mHDRLightmapScale", offsetof(T, mHDRLightmapScale), &GetMetaClassDescription<float>},
            {"mToonGradientCutoff", offsetof(T, mToonGradientCutoff), &GetMetaClassDescription<float>},
            {"mAlphaMode", offsetof(T, mAlphaMode), &GetMetaClassDescription<int32_t>},
            {"mColorMode", offsetof(T, mColorMode), &GetMetaClassDescription<int32_t>},
            {"mUVOffset", offsetof(T, mUVOffset), &GetMetaClassDescription<Vector2>},
            {"mUVScale", offsetof(T, mUVScale), &GetMetaClassDescription<Vector2>},
            {"mNumMipLevelsAllocated", offsetof(T, mNumMipLevelsAllocated), &GetMetaClassDescription<uint32_t>,
             kNotStored},
            {"mNumSurfacesRequested", offsetof(T, mNumSurfacesRequested), &GetMetaClassDescription<uint32_t>,
             kNotStored},
            {"mNumSurfacesRequired", offsetof(T, mNumSurfacesRequired), &GetMetaClassDescription<uint32_t>, kNotStored},
            {"mNumSurfacesLoaded", offsetof(T, mNumSurfacesLoaded), &GetMetaClassDescription<uint32_t>, kNotStored},
            {"mArrayFrameNames", offsetof(T, mArrayFrameNames), &GetMetaClassDescription<DCArray<Symbol>>},
            {"mToonRegions", offsetof(T, mToonRegions), &GetMetaClassDescription<DCArray<QXToonGradientRegion>>},
        });
    AddEnumRows(sMembers[12], sFormats, kSurfaceFormats);
    AddEnumRows(sMembers[13], sLayouts, kLayouts);
    AddEnumRows(sMembers[14], sGammas, kGammas);
    AddEnumRows(sMembers[15], sMultisamples, kMultisamples);
    AddEnumRows(sMembers[16], sUsages, kUsages);
    AddEnumRows(sMembers[17], sKinds, kTextureKinds);
    AddEnumRows(sMembers[22], sAlphaModes, kAlphaModes);
    AddEnumRows(sMembers[23], sColorModes, kColorModes);
    // The tool properties' stored form needs property sets, which the meta layer below cannot
    // name: the texture, the first stored type that holds them, gives it.
    static MetaOperationDescription sToolPropsSerialize[1];
    RegisterOperationRows(eMetaOpId_Serialize, sToolPropsSerialize,
                          {{&GetMetaClassDescription<ToolProps>, &ToolPropsSerialize}});
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_SetObjectName, &TextureSetName, nullptr},
                         {eMetaOpId_GetLength, &TextureGetLength, nullptr},
                         {eMetaOpId_AttachToController, &TextureAttachToController, nullptr},
                         {eMetaOpId_HandleObjectSet, &TextureHandleObjectSet, nullptr},
                         {eMetaOpId_Load, &TextureLoad, nullptr},
                         {eMetaOpId_Serialize, &TextureSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &TextureSerializeComplete, nullptr},
                         {eMetaOpId_DeleteObject, &TextureDeleteObject, nullptr},
                         {eMetaOpId_GetMemorySize, &TextureGetMemorySize, nullptr},
                     });
}

void DescribeBinaryBuffer(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<BinaryBuffer>(d, "BinaryBuffer");
    AddMemberRows(d, sMembers, {{"mDataSize", offsetof(BinaryBuffer, mDataSize), &GetMetaClassDescription<uint32_t>}});
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &BinaryBufferSerialize, nullptr}});
}

void DescribeStreamHeader(MetaClassDescription* d)
{
    using T = QXTexture::StreamHeader;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "QXTexture::StreamHeader");
    AddMemberRows(d, sMembers,
                  {
                      {"mRegionCount", offsetof(T, mRegionCount), &GetMetaClassDescription<int32_t>},
                      {"mAuxDataCount", offsetof(T, mAuxDataCount), &GetMetaClassDescription<int32_t>},
                      {"mTotalDataSize", offsetof(T, mTotalDataSize), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeRegionStreamHeader(MetaClassDescription* d)
{
    using T = QXTexture::RegionStreamHeader;
    static MetaMemberDescription sMembers[6];
    BeginDescription<T>(d, "QXTexture::RegionStreamHeader");
    AddMemberRows(d, sMembers,
                  {
                      {"mFaceIndex", offsetof(T, mFaceIndex), &GetMetaClassDescription<int32_t>},
                      {"mMipIndex", offsetof(T, mMipIndex), &GetMetaClassDescription<int32_t>},
                      {"mMipCount", offsetof(T, mMipCount), &GetMetaClassDescription<int32_t>},
                      {"mDataSize", offsetof(T, mDataSize), &GetMetaClassDescription<int32_t>},
                      {"mPitch", offsetof(T, mPitch), &GetMetaClassDescription<int32_t>},
                      {"mSlicePitch", offsetof(T, mSlicePitch), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeAuxiliaryData(MetaClassDescription* d)
{
    using T = QXTexture::AuxiliaryData;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "QXTexture::AuxiliaryData");
    AddMemberRows(d, sMembers,
                  {
                      {"mType", offsetof(T, mType), &GetMetaClassDescription<Symbol>},
                      {"mData", offsetof(T, mData), &GetMetaClassDescription<BinaryBuffer>},
                  });
}

#pragma GCC diagnostic pop

} // namespace

META_DESCRIPTION_GETTER(QXTexture, &DescribeTexture)
META_DESCRIPTION_GETTER(BinaryBuffer, &DescribeBinaryBuffer)
META_DESCRIPTION_GETTER(QXTexture::StreamHeader, &DescribeStreamHeader)
META_DESCRIPTION_GETTER(QXTexture::RegionStreamHeader, &DescribeRegionStreamHeader)
META_DESCRIPTION_GETTER(QXTexture::AuxiliaryData, &DescribeAuxiliaryData)
