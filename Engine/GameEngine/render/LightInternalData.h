#pragma once

// The baked light data that light environments and light scenes keep per light quality (three
// entries, one per quality level): the static shadow texture and where in it each light's shadow
// lies. A shadow layer or map index of 0xFFFFFFFF, and a stationary light index of -1, mean none.

#include <cstdint>

#include "render/QXTexture.h"
#include "resources/Handle.h"

struct QXLightEnvInternalData
{
    static constexpr int32_t kQualityCount = 3;

    struct QualityEntry
    {
        Handle<QXTexture> mhStaticShadowTexture;
        uint32_t mShadowLayer = 0xFFFFFFFFu;
        uint32_t mStaticShadowMapIndex = 0xFFFFFFFFu;
    };

    QualityEntry mEntryForQuality[kQualityCount];
    int32_t mStationaryLightIndex = -1;
};

struct QXLightSceneInternalData
{
    static constexpr int32_t kQualityCount = 3;

    struct QualityEntry
    {
        Handle<QXTexture> mhStaticShadowTextureAtlas;
    };

    QualityEntry mEntryForQuality[kQualityCount];
    uint32_t mStationaryLightCount = 0;
    uint32_t mBakeVersion = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXLightEnvInternalData>)
{
    return "QXLightEnvInternalData";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXLightEnvInternalData::QualityEntry>)
{
    return "QXLightEnvInternalData::QualityEntry";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXLightSceneInternalData>)
{
    return "QXLightSceneInternalData";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXLightSceneInternalData::QualityEntry>)
{
    return "QXLightSceneInternalData::QualityEntry";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXLightEnvInternalData>();
template <>
MetaClassDescription* GetMetaClassDescription<QXLightEnvInternalData::QualityEntry>();
template <>
MetaClassDescription* GetMetaClassDescription<QXLightSceneInternalData>();
template <>
MetaClassDescription* GetMetaClassDescription<QXLightSceneInternalData::QualityEntry>();
