// The descriptions of the font resource, its glyph record and the float rectangle. A font is stored
// member by member in the order below, so its distance-field switch comes last in the file although
// it sits beside the scales in the object.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "render/Font.h"
#include "render/FontConfig.h"
#include "render/QXTexture.h"
#include "render/RenderContainers.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

Font* FontOf(void* pObj)
{
    return static_cast<Font*>(pObj);
}

int32_t FontSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && static_cast<MetaStream*>(pUserData)->IsRead())
    {
        FontOf(pObj)->AccountPagesAsFontTextures();
        FontOf(pObj)->BuildGlyphTable();
    }
    return result;
}

// The pages finish their own reads; then the font and its pages are kept for the frame being built.
int32_t FontSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Succeed;
    if (pUserData != nullptr)
        MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData);
    FontOf(pObj)->RequestResident();
    return eMetaOp_Succeed;
}

// The footprint: the object, one glyph record per glyph and one texture object per page.
int32_t FontHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (pObj != nullptr && pUserData != nullptr)
    {
        const Font& font = *FontOf(pObj);
        const uint64_t bytes = sizeof(Font) + font.mGlyphInfo.size() * sizeof(Font::GlyphInfo) +
                               static_cast<uint64_t>(font.mTexturePages.GetSize()) * sizeof(QXTexture);
        static_cast<HandleObjectInfo*>(pUserData)->SetSizeBytes(bytes);
    }
    return result;
}

int32_t FontDeleteObject(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    QXRenderResource::Release(FontOf(pObj));
    return eMetaOp_Succeed;
}

int32_t FontGetMemorySize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        *static_cast<int32_t*>(pUserData) = static_cast<int32_t>(FontOf(pObj)->GetGPUMemorySize() & 0x7FFFFFFF);
    return eMetaOp_Succeed;
}

void DescribeFont(MetaClassDescription* d)
{
    using T = Font;
    static MetaMemberDescription sMembers[9];
    static MetaOperationDescription sOperations[5];
    BeginDescription<T>(d, "Font", MetaClassDescription::eFlag_RenderResource);
    d->mpExt = "font";
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
                      {"mbUnicode", offsetof(T, mbUnicode), &GetMetaClassDescription<bool>},
                      {"mHeight", offsetof(T, mHeight), &GetMetaClassDescription<float>},
                      {"mBase", offsetof(T, mBase), &GetMetaClassDescription<float>},
                      {"mWiiScale", offsetof(T, mWiiScale), &GetMetaClassDescription<float>},
                      {"mFontScale", offsetof(T, mFontScale), &GetMetaClassDescription<float>},
                      {"mGlyphInfo", offsetof(T, mGlyphInfo),
                       &GetMetaClassDescription<Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>>},
                      {"mTexturePages", offsetof(T, mTexturePages), &GetMetaClassDescription<DCArray<QXTexture>>},
                      {"mIsDistanceField", offsetof(T, mIsDistanceField), &GetMetaClassDescription<bool>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &FontSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &FontSerializeComplete, nullptr},
                         {eMetaOpId_HandleObjectSet, &FontHandleObjectSet, nullptr},
                         {eMetaOpId_DeleteObject, &FontDeleteObject, nullptr},
                         {eMetaOpId_GetMemorySize, &FontGetMemorySize, nullptr},
                     });
}

void DescribeFloatRect(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<TRect<float>>(d, "TRect<float>");
    AddMemberRows(d, sMembers,
                  {
                      {"left", offsetof(TRect<float>, left), &GetMetaClassDescription<float>},
                      {"right", offsetof(TRect<float>, right), &GetMetaClassDescription<float>},
                      {"top", offsetof(TRect<float>, top), &GetMetaClassDescription<float>},
                      {"bottom", offsetof(TRect<float>, bottom), &GetMetaClassDescription<float>},
                  });
}

void DescribeGlyphInfo(MetaClassDescription* d)
{
    using Glyph = Font::GlyphInfo;
    static MetaMemberDescription sMembers[8];
    BeginDescription<Glyph>(d, "Font::GlyphInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"mTexturePage", offsetof(Glyph, mTexturePage), &GetMetaClassDescription<int32_t>},
                      {"mChannel", offsetof(Glyph, mChannel), &GetMetaClassDescription<int32_t>},
                      {"mGlyph", offsetof(Glyph, mGlyph), &GetMetaClassDescription<TRect<float>>},
                      {"mWidth", offsetof(Glyph, mWidth), &GetMetaClassDescription<float>},
                      {"mHeight", offsetof(Glyph, mHeight), &GetMetaClassDescription<float>},
                      {"mXOffset", offsetof(Glyph, mXOffset), &GetMetaClassDescription<float>},
                      {"mYOffset", offsetof(Glyph, mYOffset), &GetMetaClassDescription<float>},
                      {"mXAdvance", offsetof(Glyph, mXAdvance), &GetMetaClassDescription<float>},
                  });
}

// The leading byte is no member: the object functions make it 1 and copy it with the rest.
void DescribeFontConfig(MetaClassDescription* d)
{
    using T = FontConfig;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "FontConfig");
    AddMemberRows(d, sMembers,
                  {
                      {"mExportLocation", offsetof(T, mExportLocation), &GetMetaClassDescription<Symbol>},
                      {"mExportName", offsetof(T, mExportName), &GetMetaClassDescription<Symbol>},
                      {"mCreateParams", offsetof(T, mCreateParams), &GetMetaClassDescription<Font::FontCreateParam>},
                  });
}

#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(Font, &DescribeFont)
META_DESCRIPTION_GETTER(TRect<float>, &DescribeFloatRect)
META_DESCRIPTION_GETTER(Font::GlyphInfo, &DescribeGlyphInfo)
META_DESCRIPTION_GETTER(FontConfig, &DescribeFontConfig)
