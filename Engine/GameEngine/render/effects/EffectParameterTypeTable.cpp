#include "render/effects/EffectParameterTypes.h"

#include "render/effects/EffectDefaultBlocks.h"
#include "render/effects/EffectValueType.h"
#include "render/effects/UniformBufferLayouts.h"

#include <cstring>

namespace
{

// Ids 30-42, in id order.
constexpr const char* kBufferNames[kEffectFirstTextureType - kEffectFirstBufferType] = {
    "sSkinningBuffer",       "sBuffer0VertexIn",         "sBuffer1VertexIn",    "sBufferVertexOut",
    "sBufferMeshBounds",     "sBufferIndices",           "sBufferIndirectArgs", "sBufferStartInstance",
    "sBufferDepthRange",     "sLightEnvDepthParameters", "sBufferLightIndices", "sBufferLights",
    "sBufferShadowCascades",
};

struct TextureRow
{
    const char* name;
    int32_t filterQuality; // 1 anisotropic, 0 trilinear
    uint64_t fallback;
};

// Ids 43-121, in id order.
constexpr TextureRow kTextureRows[kEffectTextureTypeCount] = {
    {"Sampler_sDiffuseMap", 1, kEffectFallbackBlack},                    // 43
    {"Sampler_sStaticShadowMap", 0, kEffectFallbackBlack},               // 44
    {"Sampler_sShadowMap", 0, kEffectFallbackNone},                      // 45
    {"Sampler_sProjectedMap", 0, kEffectFallbackNone},                   // 46
    {"Sampler_sBrushNearMap", 0, kEffectFallbackNone},                   // 47
    {"Sampler_sBrushFarMap", 0, kEffectFallbackNone},                    // 48
    {"Sampler_sEnvironmentMap", 0, kEffectFallbackBlack},                // 49
    {"Sampler_sBokehPattern", 0, kEffectFallbackBlack},                  // 50
    {"Sampler_sNoiseLUT", 0, kEffectFallbackBlack},                      // 51
    {"Sampler_sHLSMovieY", 0, kEffectFallbackNone},                      // 52
    {"Sampler_sHLSMovieC", 0, kEffectFallbackNone},                      // 53
    {"Sampler_sHLSMovieRGB", 0, kEffectFallbackNone},                    // 54
    {"Sampler_sRenderTargetMap", 0, kEffectFallbackNone},                // 55
    {"Sampler_sRenderTargetHDRMap", 0, kEffectFallbackNone},             // 56
    {"Sampler_sDepthBufferMap", 0, kEffectFallbackNone},                 // 57
    {"Sampler_sLinearDepthMap", 0, kEffectFallbackNone},                 // 58
    {"Sampler_sAlphaMeshLinearDepth", 0, kEffectFallbackNone},           // 59
    {"Sampler_sStencil", 0, kEffectFallbackNone},                        // 60
    {"Sampler_sGBuffer0Map", 0, kEffectFallbackNone},                    // 61
    {"Sampler_sGBuffer1Map", 0, kEffectFallbackNone},                    // 62
    {"Sampler_sOcclusionMap", 0, kEffectFallbackNone},                   // 63
    {"Sampler_sEnvLightShadowMap", 0, kEffectFallbackNone},              // 64
    {"Sampler_sDofBlur1xMap", 0, kEffectFallbackNone},                   // 65
    {"Sampler_sDofBlur2xMap", 0, kEffectFallbackNone},                   // 66
    {"Sampler_sDofBlur3xMap", 0, kEffectFallbackNone},                   // 67
    {"Sampler_NewDepthOfField", 0, kEffectFallbackNone},                 // 68
    {"Sampler_NewDepthOfFieldHalf", 0, kEffectFallbackNone},             // 69
    {"Sampler_NewDofNearH", 0, kEffectFallbackNone},                     // 70
    {"Sampler_NewDofNearV", 0, kEffectFallbackNone},                     // 71
    {"Sampler_NewDofFarH1x", 0, kEffectFallbackNone},                    // 72
    {"Sampler_NewDofFarV1x", 0, kEffectFallbackNone},                    // 73
    {"Sampler_Bokeh", 0, kEffectFallbackNone},                           // 74
    {"Sampler_HBAO", 0, kEffectFallbackNone},                            // 75
    {"Sampler_sLightGrid", 0, kEffectFallbackNone},                      // 76
    {"Sampler_sLightEnvShadowGoboMap", 1, kEffectFallbackWhite},         // 77
    {"Sampler_sEVSMShadow0", 1, kEffectFallbackNone},                    // 78
    {"Sampler_sEVSMShadow1", 1, kEffectFallbackNone},                    // 79
    {"Sampler_sSMAAAreaLookup", 0, kEffectFallbackNone},                 // 80
    {"Sampler_sSMAASearchLookup", 0, kEffectFallbackNone},               // 81
    {"Sampler_sRandomLookup", 0, kEffectFallbackNone},                   // 82
    {"Sampler_sTetrahedralLookup", 0, kEffectFallbackNone},              // 83
    {"Sampler_sDebugMipUsageMap", 0, kEffectFallbackNone},               // 84
    {"Sampler_sLightMap0", 0, kEffectFallbackBlack},                     // 85
    {"Sampler_sLightMap1", 0, kEffectFallbackBlack},                     // 86
    {"Sampler_sLightMap2", 0, kEffectFallbackBlack},                     // 87
    {"Sampler_sMaterialInput0", 1, kEffectFallbackBlack},                // 88
    {"Sampler_sMaterialInput1", 1, kEffectFallbackBlack},                // 89
    {"Sampler_sMaterialInput2", 1, kEffectFallbackBlack},                // 90
    {"Sampler_sMaterialInput3", 1, kEffectFallbackBlack},                // 91
    {"Sampler_sMaterialInput4", 1, kEffectFallbackBlack},                // 92
    {"Sampler_sMaterialInput5", 1, kEffectFallbackBlack},                // 93
    {"Sampler_sMaterialInput6", 1, kEffectFallbackBlack},                // 94
    {"Sampler_sMaterialInput7", 1, kEffectFallbackBlack},                // 95
    {"Sampler_sMaterialInput8", 1, kEffectFallbackBlack},                // 96
    {"Sampler_sMaterialInput9", 1, kEffectFallbackBlack},                // 97
    {"Sampler_sMaterialInput10", 1, kEffectFallbackBlack},               // 98
    {"Sampler_sMaterialInput11", 1, kEffectFallbackBlack},               // 99
    {"Sampler_sMaterialInput12", 1, kEffectFallbackBlack},               // 100
    {"Sampler_sMaterialInput13", 1, kEffectFallbackBlack},               // 101
    {"Sampler_sMaterialInput14", 1, kEffectFallbackBlack},               // 102
    {"Sampler_sMaterialInput15", 1, kEffectFallbackBlack},               // 103
    {"Sampler_sFxaaConsole360TexExpBiasNegOne", 0, kEffectFallbackNone}, // 104
    {"Sampler_sFxaaConsole360TexExpBiasNegTwo", 0, kEffectFallbackNone}, // 105
    {"Sampler_sPostOutput0", 0, kEffectFallbackNone},                    // 106
    {"Sampler_sPostOutput1", 0, kEffectFallbackNone},                    // 107
    {"Sampler_sPostOutput2", 0, kEffectFallbackNone},                    // 108
    {"Sampler_sPostOutput3", 0, kEffectFallbackNone},                    // 109
    {"Sampler_sPostInput0", 0, kEffectFallbackBlack},                    // 110
    {"Sampler_sPostInput1", 0, kEffectFallbackBlack},                    // 111
    {"Sampler_sPostInput2", 0, kEffectFallbackBlack},                    // 112
    {"Sampler_sPostInput3", 0, kEffectFallbackBlack},                    // 113
    {"Sampler_sPostInput4", 0, kEffectFallbackBlack},                    // 114
    {"Sampler_sPostInput5", 0, kEffectFallbackBlack},                    // 115
    {"Sampler_sPostInput6", 0, kEffectFallbackBlack},                    // 116
    {"Sampler_sPostInput7", 0, kEffectFallbackBlack},                    // 117
    {"Sampler_sParticlePositionMap", 0, kEffectFallbackBlack},           // 118
    {"Sampler_sParticleOrientationMap", 0, kEffectFallbackBlack},        // 119
    {"Sampler_sParticleColorMap", 0, kEffectFallbackBlack},              // 120
    {"Sampler_sParticleRotation3DMap", 0, kEffectFallbackBlack},         // 121
};

EffectParameterDesc gDescs[kEffectParameterTypeCount];

void WriteDesc(EffectParameterDesc& desc, const char* name, uint32_t valueType, int32_t filterQuality, uint32_t size)
{
    desc.mName = name;
    desc.mNameLength = static_cast<uint32_t>(std::strlen(name));
    desc.mValueType = valueType;
    desc.mFilterQuality = filterQuality;
    desc.mSize = size;
}

} // namespace

void BuildEffectParameterTables()
{
    for (int32_t type = 0; type < kEffectUniformBufferTypeCount; ++type)
    {
        EffectParameterDesc& desc = gDescs[type];
        WriteDesc(desc, kUniformBufferRows[type].name, eEffectValueType_UniformBuffer, -1,
                  kUniformBufferRows[type].size);
        desc.mDefaultBlock = GetEffectDefaultBlock(type);
    }
    for (int32_t type = kEffectFirstBufferType; type < kEffectFirstTextureType; ++type)
    {
        EffectParameterDesc& desc = gDescs[type];
        WriteDesc(desc, kBufferNames[type - kEffectFirstBufferType], eEffectValueType_Buffer, -1, 0);
        desc.mFallbackTexture = 0;
    }
    for (int32_t type = kEffectFirstTextureType; type < kEffectParameterTypeCount; ++type)
    {
        const TextureRow& row = kTextureRows[type - kEffectFirstTextureType];
        EffectParameterDesc& desc = gDescs[type];
        WriteDesc(desc, row.name, eEffectValueType_Texture, row.filterQuality, 0);
        desc.mFallbackTexture = row.fallback;
    }
    BuildEffectUniformMemberTable();
}

void ReleaseEffectParameterTables() {}

const EffectParameterDesc* GetEffectParameterDesc(int32_t type)
{
    return type >= 0 && type < kEffectParameterTypeCount ? &gDescs[type] : nullptr;
}
