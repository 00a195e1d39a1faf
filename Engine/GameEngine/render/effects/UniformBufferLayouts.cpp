#include "render/effects/UniformBufferLayouts.h"

#include "render/effects/EffectUniformMember.h"

#include <cstring>

namespace
{

// Each buffer's members as the shaders declare them: offset (dwords), name, value type, elements.
constexpr UniformMemberRow kBufferCameraMembers[] = {
    {0, "sViewProjectionMatrix", eEffectValueType_Float4x4, 0},
    {16, "sTransposeViewZ", eEffectValueType_Float4, 0},
    {20, "sTanCameraHFOV", eEffectValueType_Float, 0},
    {21, "sTanCameraVFOV", eEffectValueType_Float, 0},
    {22, "sCameraNear", eEffectValueType_Float, 0},
    {23, "sCameraFar", eEffectValueType_Float, 0},
    {24, "sCameraPosition", eEffectValueType_Float3, 0},
    {27, "sSharpDetailFilter", eEffectValueType_Float, 0},
    {28, "sViewport", eEffectValueType_Float4, 0},
    {32, "sBackbufferParams", eEffectValueType_Float4, 0},
    {36, "sInvGameSize", eEffectValueType_Float2, 0},
    {38, "sCameraFilterSize", eEffectValueType_Float2, 0},
    {40, "sProjectionMatrix", eEffectValueType_Float4x4, 0},
    {56, "sViewMatrix", eEffectValueType_Float4x4, 0},
    {72, "sInvViewMatrix", eEffectValueType_Float4x4, 0},
    {88, "sInvViewProjectionMatrix", eEffectValueType_Float4x4, 0},
    {104, "sPrevViewProjectionMatrix", eEffectValueType_Float4x4, 0},
    {120, "sViewToPrevViewMatrix", eEffectValueType_Float4x4, 0},
    {136, "sUnprojectDepthParam", eEffectValueType_Float2, 0},
    {138, "sExposure", eEffectValueType_Float, 0},
    {139, "sInvExposure", eEffectValueType_Float, 0},
    {140, "sCameraClipPlanes", eEffectValueType_Float4, 4},
    {156, "sViewportInt", eEffectValueType_Int4, 0},
    {160, "sRelativePresentationScale", eEffectValueType_Float2, 0},
    {162, "sCameraAspectRatio", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferSceneMembers[] = {
    {0, "sColorPlaneColor", eEffectValueType_Float4, 0},
    {4, "sFogColor", eEffectValueType_Float4, 0},
    {8, "sShadowColor", eEffectValueType_Float3, 0},
    {11, "sBrushMipBias", eEffectValueType_Float, 0},
    {12, "sFogParams", eEffectValueType_Float2, 0},
    {14, "sShadowLightBleedReduction", eEffectValueType_Float, 0},
    {15, "sShadowCinLightBleedReduction", eEffectValueType_Float, 0},
    {16, "sShadowMomentDepthBias", eEffectValueType_Float2, 0},
    {18, "sShadowCinMomentDepthBias", eEffectValueType_Float2, 0},
    {20, "sTetrahedralMatrices", eEffectValueType_Float4, 12},
    {68, "sShadowAtlasResolution", eEffectValueType_Float, 0},
    {69, "sShadowAtlasInvResolution", eEffectValueType_Float, 0},
    {72, "sHDRRange", eEffectValueType_Float, 0},
    {73, "sGlobalLevelScalar", eEffectValueType_Float, 0},
    {74, "sGlobalLevelAdder", eEffectValueType_Float, 0},
    {75, "sGlobalLevelIntensity", eEffectValueType_Float, 0},
    {76, "sLineSamplingOffsets", eEffectValueType_Float4x4, 0},
    {92, "sNPRLineAlphaFalloff", eEffectValueType_Float, 0},
    {93, "sNPRLineAlphaBias", eEffectValueType_Float, 0},
    {94, "sNPRLineFalloff", eEffectValueType_Float, 0},
    {95, "sNPRLineBias", eEffectValueType_Float, 0},
    {96, "sAmbientHBAOColor", eEffectValueType_Float4, 0},
    {100, "sMaterialSceneTime", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferScene_ToolMembers[] = {
    {0, "sDebugDiffuseMaterialOverride", eEffectValueType_Float4, 0},
    {4, "sDebugSpecularMaterialOverride", eEffectValueType_Float4, 0},
    {8, "sDebugEnable", eEffectValueType_Float, 0},
    {9, "sDebugStaticLightScale", eEffectValueType_Float, 0},
    {10, "sDebugDynamicLightScale", eEffectValueType_Float, 0},
    {11, "sDebugDiffuseLightOverride", eEffectValueType_Float, 0},
    {12, "sDebugRenderMode", eEffectValueType_UInt, 0},
};
constexpr UniformMemberRow kBufferObjectMembers[] = {
    {0, "sWorldMatrix", eEffectValueType_Float4, 3},
    {12, "sPrevWorldMatrix", eEffectValueType_Float4, 3},
    {24, "sObjectAlpha", eEffectValueType_Float, 0},
    {25, "sObjectMaterialTime", eEffectValueType_Float, 0},
    {26, "sRecieveShadowsIntensity", eEffectValueType_Float, 0},
    {27, "sRecieveShadowsDoublesided", eEffectValueType_Float, 0},
    {28, "sObjectBrushNearDetailBias", eEffectValueType_Float, 0},
    {29, "sObjectBrushFarDetailBias", eEffectValueType_Float, 0},
    {30, "sObjectBrushScale", eEffectValueType_Float, 0},
    {31, "sObjectBrushScaleByVertex", eEffectValueType_Float, 0},
    {32, "sObjectDiffuseColor", eEffectValueType_Float3, 0},
    {35, "sObjectRimBumpDepth", eEffectValueType_Float, 0},
    {36, "sObjectReflectionColor", eEffectValueType_Float3, 0},
    {39, "sObjectReflectionMipCount", eEffectValueType_Float, 0},
    {40, "sReflectionIntensityShadow", eEffectValueType_Float, 0},
    {44, "sStencilRef", eEffectValueType_Int, 0},
    {45, "sStencilMask", eEffectValueType_Int, 0},
};
constexpr UniformMemberRow kBufferBatchMembers[] = {
    {0, "sLightmapTransform", eEffectValueType_Float4, 0},
    {4, "sShadowmapTransform", eEffectValueType_Float4, 0},
    {8, "sTexCoordTransform0", eEffectValueType_Float4, 0},
    {12, "sTexCoordTransform1", eEffectValueType_Float4, 0},
    {16, "sTexCoordTransform2", eEffectValueType_Float4, 0},
    {20, "sTexCoordTransform3", eEffectValueType_Float4, 0},
    {24, "sBatchLightmapIntensity", eEffectValueType_Float, 0},
    {25, "sBatchLightMapGamma", eEffectValueType_Float, 0},
    {26, "sAlphaRef", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferLightsMembers[] = {
    {0, "sLightMinDistance", eEffectValueType_Float4, 0},
    {4, "sLightInvDeltaDistance", eEffectValueType_Float4, 0},
    {8, "sLightPositionX", eEffectValueType_Float4, 0},
    {12, "sLightPositionY", eEffectValueType_Float4, 0},
    {16, "sLightPositionZ", eEffectValueType_Float4, 0},
    {20, "sSHParam0", eEffectValueType_Float4, 0},
    {24, "sSHParam123", eEffectValueType_Float4, 3},
    {36, "sSHParam45678", eEffectValueType_Float4, 5},
    {56, "sSHMin", eEffectValueType_Float4, 0},
    {60, "sLightPrimaryShadowDirection", eEffectValueType_Float3, 0},
    {64, "sLightWrapAroundA", eEffectValueType_Float4, 0},
    {68, "sLightWrapAroundB", eEffectValueType_Float4, 0},
    {72, "sLightToonOpacity", eEffectValueType_Float4, 0},
    {76, "sLightAmbientOcclusion", eEffectValueType_Float4, 0},
    {80, "sLightColorCorrection", eEffectValueType_Float4, 0},
    {84, "sLight0Color", eEffectValueType_Float4, 0},
    {88, "sLight0SpecularColor", eEffectValueType_Float4, 0},
    {92, "sLightPrimaryRimDirection", eEffectValueType_Float3, 0},
    {95, "sLightPrimaryRimWrapAround", eEffectValueType_Float, 0},
    {96, "sLightPrimaryRimColor", eEffectValueType_Float3, 0},
    {99, "sLightPrimaryRimOcclusion", eEffectValueType_Float, 0},
    {100, "sLightColorR", eEffectValueType_Float4, 0},
    {104, "sLightColorG", eEffectValueType_Float4, 0},
    {108, "sLightColorB", eEffectValueType_Float4, 0},
    {112, "sLightSpecularColorR", eEffectValueType_Float4, 0},
    {116, "sLightSpecularColorG", eEffectValueType_Float4, 0},
    {120, "sLightSpecularColorB", eEffectValueType_Float4, 0},
    {124, "sLightRimColorR", eEffectValueType_Float4, 0},
    {128, "sLightRimColorG", eEffectValueType_Float4, 0},
    {132, "sLightRimColorB", eEffectValueType_Float4, 0},
    {136, "sLightRimWrapAround", eEffectValueType_Float4, 0},
    {140, "sLightRimOcclusion", eEffectValueType_Float4, 0},
    {144, "sLightReflectionSHParams", eEffectValueType_Float4, 0},
    {148, "sLightmapSpecularPosition", eEffectValueType_Float3, 0},
    {151, "sLightmapSpecularIntensity", eEffectValueType_Float, 0},
    {152, "sCellColors0", eEffectValueType_Float4, 4},
    {168, "sCellColors1", eEffectValueType_Float4, 4},
    {184, "sCellColors2", eEffectValueType_Float4, 4},
    {200, "sCellColors3", eEffectValueType_Float4, 4},
    {216, "sCellBlendMode", eEffectValueType_Float4, 0},
    {220, "sCellLayerWeight", eEffectValueType_Float4, 0},
    {224, "sLightEnabled", eEffectValueType_Float4, 0},
    {228, "sLightIntensity", eEffectValueType_Float4, 0},
    {232, "sLightBlendMask", eEffectValueType_Float4, 0},
    {236, "sNPRSpecularIntensity", eEffectValueType_Float4, 0},
};
constexpr UniformMemberRow kBufferLightEnvMembers[] = {
    {0, "sLightEnvKeyColor", eEffectValueType_Float3, 0},
    {3, "sLightEnvKeyDiffuseIntensity", eEffectValueType_Float, 0},
    {4, "sLightEnvKeyWrap", eEffectValueType_Float2, 0},
    {6, "sLightEnvKeySpecularIntensity", eEffectValueType_Float, 0},
    {7, "sLightEnvKeyOpacity", eEffectValueType_Float, 0},
    {8, "sLightEnvKeyDirection", eEffectValueType_Float3, 0},
    {12, "sLightEnvKeyNPRBandThresholds", eEffectValueType_Float3, 0},
    {15, "sLightEnvKeyNPRBanding", eEffectValueType_Float, 0},
    {16, "sLightEnvPositionScale", eEffectValueType_Float3, 0},
    {20, "sLightEnvPositionBias", eEffectValueType_Float3, 0},
    {24, "sLightEnvKeyShadowMatrices", eEffectValueType_Float4, 12},
    {72, "sLightEnvKeyShadowViewports", eEffectValueType_Float4, 4},
    {88, "sLightEnvKeyShadowCascadeDistance", eEffectValueType_Float4, 0},
    {92, "sLightEnvAmbientColorSH", eEffectValueType_Float4, 9},
    {128, "sLightEnvFogColor", eEffectValueType_Float3, 0},
    {131, "sLightEnvFogStartDistance", eEffectValueType_Float, 0},
    {132, "sLightEnvFogMinOpacity", eEffectValueType_Float, 0},
    {133, "sLightEnvFogHeightFalloff", eEffectValueType_Float, 0},
    {134, "sLightEnvFogDensity", eEffectValueType_Float, 0},
    {135, "sLightEnvFogKeyStartDistance", eEffectValueType_Float, 0},
    {136, "sLightEnvFogKeyColor", eEffectValueType_Float3, 0},
    {139, "sLightEnvFogKeyPower", eEffectValueType_Float, 0},
    {140, "sLightEnvValidLightMask", eEffectValueType_UInt4, 0},
    {144, "sLightEnvCount", eEffectValueType_UInt, 0},
    {145, "sLightEnvKeyShadowArrayIndices", eEffectValueType_UInt, 0},
    {146, "sLightEnvGridDepthSliceCount", eEffectValueType_UInt, 0},
    {147, "sLightEnvGridLog2TileSize", eEffectValueType_UInt, 0},
    {148, "sKeyLightHBAOParam", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferLightCinMembers[] = {
    {0, "sLightCinColor0", eEffectValueType_Float3, 0},
    {3, "sLightCinDiffuseIntensity0", eEffectValueType_Float, 0},
    {4, "sLightCinWrap0", eEffectValueType_Float2, 0},
    {6, "sLightCinSpecularIntensity0", eEffectValueType_Float, 0},
    {7, "sLightCinShadowIntensity0", eEffectValueType_Float, 0},
    {8, "sLightCinDirection0", eEffectValueType_Float3, 0},
    {11, "sLightCinOpacity0", eEffectValueType_Float, 0},
    {12, "sLightCinNPRThresholds0", eEffectValueType_Float3, 0},
    {15, "sLightCinNPRBanding0", eEffectValueType_Float, 0},
    {16, "sLightCinColor1", eEffectValueType_Float3, 0},
    {19, "sLightCinDiffuseIntensity1", eEffectValueType_Float, 0},
    {20, "sLightCinWrap1", eEffectValueType_Float2, 0},
    {22, "sLightCinSpecularIntensity1", eEffectValueType_Float, 0},
    {23, "sLightCinShadowIntensity1", eEffectValueType_Float, 0},
    {24, "sLightCinDirection1", eEffectValueType_Float3, 0},
    {27, "sLightCinOpacity1", eEffectValueType_Float, 0},
    {28, "sLightCinNPRThresholds1", eEffectValueType_Float3, 0},
    {31, "sLightCinNPRBanding1", eEffectValueType_Float, 0},
    {32, "sLightCinColor2", eEffectValueType_Float3, 0},
    {35, "sLightCinDiffuseIntensity2", eEffectValueType_Float, 0},
    {36, "sLightCinWrap2", eEffectValueType_Float2, 0},
    {38, "sLightCinSpecularIntensity2", eEffectValueType_Float, 0},
    {39, "sLightCinShadowIntensity2", eEffectValueType_Float, 0},
    {40, "sLightCinDirection2", eEffectValueType_Float3, 0},
    {43, "sLightCinOpacity2", eEffectValueType_Float, 0},
    {44, "sLightCinNPRThresholds2", eEffectValueType_Float3, 0},
    {47, "sLightCinNPRBanding2", eEffectValueType_Float, 0},
    {48, "sLightCinWorldToShadow", eEffectValueType_Float4, 4},
    {64, "sLightCinShadowMinDistance", eEffectValueType_Float, 0},
    {65, "sLightCinShadowInvDeltaDistance", eEffectValueType_Float, 0},
    {66, "sLightCinLightEnvIntensity", eEffectValueType_Float, 0},
    {67, "sLightCinHBAOParams", eEffectValueType_UInt, 0},
};
constexpr UniformMemberRow kBufferSkinningMembers[] = {
    {0, "sSkinningMatrices", eEffectValueType_Float4, 192},
};
constexpr UniformMemberRow kBufferSkinning_LowMembers[] = {
    {0, "sSkinningMatrices", eEffectValueType_Float4, 84},
};
constexpr UniformMemberRow kBufferShadowMembers[] = {
    {0, "sShadowDirection", eEffectValueType_Float3, 0},
    {3, "sShadowLightIntensity", eEffectValueType_Float, 0},
    {4, "sShadowPosition", eEffectValueType_Float3, 0},
    {7, "sShadowFilterRadius", eEffectValueType_Float, 0},
    {8, "sShadowFaceVectorX", eEffectValueType_Float4, 0},
    {12, "sShadowFaceVectorY", eEffectValueType_Float4, 0},
    {16, "sShadowFaceVectorZ", eEffectValueType_Float4, 0},
    {20, "sShadowLightColor", eEffectValueType_Float4, 0},
    {24, "sShadowGutterColor", eEffectValueType_Float4, 0},
    {28, "sShadowMatrix0", eEffectValueType_Float4, 4},
    {44, "sShadowMatrix1", eEffectValueType_Float4, 4},
    {60, "sShadowMatrix2", eEffectValueType_Float4, 4},
    {76, "sShadowMatrix3", eEffectValueType_Float4, 4},
    {92, "sShadowViewMatrix", eEffectValueType_Float4x4, 0},
    {108, "sShadowViewport", eEffectValueType_Float4, 0},
    {112, "sShadowPCFKernel", eEffectValueType_Float4, 4},
    {128, "sShadowTextureMatrix0", eEffectValueType_Float4, 0},
    {132, "sShadowTextureMatrix1", eEffectValueType_Float2, 0},
    {134, "sShadowDistanceScale", eEffectValueType_Float, 0},
    {135, "sShadowDistanceBias", eEffectValueType_Float, 0},
    {136, "sShadowSceneMin", eEffectValueType_Float3, 0},
    {139, "sShadowCascadeSplitLambda", eEffectValueType_Float, 0},
    {140, "sShadowSceneMax", eEffectValueType_Float3, 0},
    {143, "sShadowCascadeCount", eEffectValueType_Float, 0},
    {144, "sShadowMinDepth", eEffectValueType_Float, 0},
    {145, "sShadowMaxDepth", eEffectValueType_Float, 0},
    {146, "sShadowSoftness", eEffectValueType_Float, 0},
    {147, "sShadowInvRadius2", eEffectValueType_Float, 0},
    {148, "sShadowMapResolution", eEffectValueType_Int, 0},
};
constexpr UniformMemberRow kBufferParticleMembers[] = {
    {0, "sTextureSheetParams", eEffectValueType_Float2, 0},
    {2, "sParticlePivotParams", eEffectValueType_Float2, 0},
    {4, "sParticleLinearDepthAlphaScaleBias", eEffectValueType_Float2, 0},
};
constexpr UniformMemberRow kBufferSimpleMembers[] = {
    {0, "sSimpleColor", eEffectValueType_Float4, 0},    {4, "sClipPlane", eEffectValueType_Float4, 0},
    {8, "sTextureMatrix0", eEffectValueType_Float4, 0}, {12, "sTextureMatrix1", eEffectValueType_Float2, 0},
    {14, "sTextSmoothness", eEffectValueType_Float, 0}, {16, "sPrimitiveParams", eEffectValueType_Float4, 0},
    {20, "sCopyOffset", eEffectValueType_UInt2, 0},     {22, "sCopySize", eEffectValueType_UInt2, 0},
    {24, "sIndex", eEffectValueType_UInt, 0},
};
constexpr UniformMemberRow kBufferPostMembers[] = {
    {0, "sFxaaConsoleRcpFrameOpt", eEffectValueType_Float4, 0},
    {4, "sFxaaConsoleRcpFrameOpt2", eEffectValueType_Float4, 0},
    {8, "sFxaaConsole360RcpFrameOpt2", eEffectValueType_Float4, 0},
    {12, "sFxaaConsole360ConstDir", eEffectValueType_Float4, 0},
    {16, "sTonemapParams", eEffectValueType_Float4, 0},
    {20, "sTonemapToeCoeff", eEffectValueType_Float4, 0},
    {24, "sTonemapShoulderCoeff", eEffectValueType_Float4, 0},
    {28, "sTonemapFarToeCoeff", eEffectValueType_Float4, 0},
    {32, "sTonemapFarShoulderCoeff", eEffectValueType_Float4, 0},
    {36, "sTonemapCutoff", eEffectValueType_Float, 0},
    {37, "sTonemapFarCutoff", eEffectValueType_Float, 0},
    {38, "sBloomThreshold", eEffectValueType_Float, 0},
    {39, "sBloomIntensity", eEffectValueType_Float, 0},
    {40, "sLevelScalar", eEffectValueType_Float, 0},
    {41, "sLevelAdder", eEffectValueType_Float, 0},
    {42, "sLevelIntensity", eEffectValueType_Float, 0},
    {43, "sScreenSpaceDepthOffset", eEffectValueType_Float, 0},
    {44, "sDepthOfFieldNear", eEffectValueType_Float, 0},
    {45, "sDepthOfFieldFar", eEffectValueType_Float, 0},
    {46, "sDepthOfFieldNearRamp", eEffectValueType_Float, 0},
    {47, "sDepthOfFieldFarRamp", eEffectValueType_Float, 0},
    {48, "sDepthOfFieldNearMax", eEffectValueType_Float, 0},
    {49, "sDepthOfFieldFarMax", eEffectValueType_Float, 0},
    {50, "sDepthOfFieldVignetteMax", eEffectValueType_Float, 0},
    {51, "sDofResolutionFraction", eEffectValueType_Float, 0},
    {52, "sDofNearBlurRadiusPixels", eEffectValueType_Float, 0},
    {53, "sDofInvNearBlurRadiusPixels", eEffectValueType_Float, 0},
    {54, "sZRange", eEffectValueType_Float, 0},
    {55, "sDofMaxCocRadiusPixels", eEffectValueType_Float, 0},
    {56, "sDofFarRadiusRescale", eEffectValueType_Float, 0},
    {57, "sDofDebug", eEffectValueType_Float, 0},
    {58, "sDofNearBlurryPlaneZ", eEffectValueType_Float, 0},
    {59, "sDofNearSharpPlaneZ", eEffectValueType_Float, 0},
    {60, "sDofFarSharpPlaneZ", eEffectValueType_Float, 0},
    {61, "sDofFarBlurryPlaneZ", eEffectValueType_Float, 0},
    {62, "sDofNearScale", eEffectValueType_Float, 0},
    {63, "sDofFarScale", eEffectValueType_Float, 0},
    {64, "sVignetteTint", eEffectValueType_Float4, 0},
    {68, "sRadialBlurTint", eEffectValueType_Float4, 0},
    {72, "sRadialBlurInRadius", eEffectValueType_Float, 0},
    {73, "sRadialBlurInvDeltaRadius", eEffectValueType_Float, 0},
    {74, "sRadialBlurIntensity", eEffectValueType_Float, 0},
    {75, "sRadialBlurScale", eEffectValueType_Float, 0},
    {76, "sTonemapRGBToeCoeffs", eEffectValueType_Float4, 4},
    {92, "sTonemapRGBShoulderCoeffs", eEffectValueType_Float4, 4},
    {108, "sTonemapRGBCutoffs", eEffectValueType_Float4, 0},
    {112, "sTonemapRGBFarCutoffs", eEffectValueType_Float4, 0},
    {116, "sTonemapRGBFarToeCoeffs", eEffectValueType_Float4, 4},
    {132, "sTonemapRGBFarShoulderCoeffs", eEffectValueType_Float4, 4},
    {148, "sTonemapRGBWhitePoint", eEffectValueType_Float3, 0},
    {151, "sTonemapWhitePoint", eEffectValueType_Float, 0},
    {152, "sTonemapRGBFarWhitePoint", eEffectValueType_Float3, 0},
    {155, "sTonemapFarWhitePoint", eEffectValueType_Float, 0},
    {156, "sVignetteStart", eEffectValueType_Float, 0},
    {157, "sVignetteRange", eEffectValueType_Float, 0},
    {158, "sVignetteFalloff", eEffectValueType_Float, 0},
    {159, "sMotionBlurScale", eEffectValueType_Float, 0},
    {160, "sMotionBlurIntensity", eEffectValueType_Float, 0},
    {161, "sScreenSpaceDepthScale", eEffectValueType_Float, 0},
    {162, "sDofFarResolutionFraction", eEffectValueType_Float, 0},
    {163, "sDofCoverageBoost", eEffectValueType_Float, 0},
    {164, "sDofFarBlurRadius", eEffectValueType_Float, 0},
    {165, "sZNearClip", eEffectValueType_Float, 0},
    {166, "sDofStrength", eEffectValueType_Float, 0},
    {167, "sBokehBrightnessDeltaThreshold", eEffectValueType_Float, 0},
    {168, "sBokehBrightnessThreshold", eEffectValueType_Float, 0},
    {169, "sBokehBlurThreshold", eEffectValueType_Float, 0},
    {170, "sBokehMinSize", eEffectValueType_Float, 0},
    {171, "sBokehMaxSize", eEffectValueType_Float, 0},
    {172, "sBokehFalloff", eEffectValueType_Float, 0},
    {173, "sBokehDomainSizeX", eEffectValueType_Float, 0},
    {174, "sBokehDomainSizeY", eEffectValueType_Float, 0},
    {175, "sMaxBokehVertices", eEffectValueType_Int, 0},
    {176, "sBokehAberrationOffsetsX", eEffectValueType_Float3, 0},
    {180, "sBokehAberrationOffsetsY", eEffectValueType_Float3, 0},
};
constexpr UniformMemberRow kBufferBrushMembers[] = {
    {0, "sBrushNearDetail", eEffectValueType_Float, 0},
    {1, "sBrushFarDetail", eEffectValueType_Float, 0},
    {2, "sBrushFar", eEffectValueType_Float, 0},
    {3, "sBrushInvFar", eEffectValueType_Float, 0},
    {4, "sBrushOutlineThreshold", eEffectValueType_Float, 0},
    {5, "sBrushOutlineColorThreshold", eEffectValueType_Float, 0},
    {6, "sBrushOutlineFalloff", eEffectValueType_Float, 0},
    {7, "sBrushOutlineScale", eEffectValueType_Float, 0},
    {8, "sBrushNearScale", eEffectValueType_Float, 0},
    {9, "sBrushFarScale", eEffectValueType_Float, 0},
    {10, "sBrushFarRamp", eEffectValueType_Float, 0},
    {11, "sBrushFarMaxScale", eEffectValueType_Float, 0},
    {12, "sBrushFilterSize", eEffectValueType_Float2, 0},
    {14, "sBrushFilterMax", eEffectValueType_Float2, 0},
    {16, "sBrushOutlineSize", eEffectValueType_Float, 0},
    {17, "sBrushFarScaleBoost", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferLightEnvData_HighMembers[] = {
    {0, "sLightEnvPositionData", eEffectValueType_UInt4, 128},
    {512, "sLightEnvDirectionData", eEffectValueType_UInt4, 128},
    {1024, "sLightEnvColorData", eEffectValueType_UInt4, 128},
    {1536, "sLightEnvShadowViewportData", eEffectValueType_UInt4, 128},
    {2048, "sLightEnvShadowMatrixData", eEffectValueType_UInt4, 256},
};
constexpr UniformMemberRow kBufferLightEnvData_MediumMembers[] = {
    {0, "sLightEnvPositionData", eEffectValueType_UInt4, 64},
    {256, "sLightEnvDirectionData", eEffectValueType_UInt4, 32},
    {384, "sLightEnvColorData", eEffectValueType_UInt4, 64},
    {640, "sLightEnvShadowViewportData", eEffectValueType_UInt4, 64},
    {896, "sLightEnvShadowMatrixData", eEffectValueType_UInt4, 128},
};
constexpr UniformMemberRow kBufferLightEnvData_Medium2Members[] = {
    {0, "sLightEnvCountForObject", eEffectValueType_UInt4, 0},
    {4, "sLightEnvPositionData", eEffectValueType_Float4, 4},
    {20, "sLightEnvDirectionData", eEffectValueType_Float4, 4},
    {36, "sLightEnvAttenuationData", eEffectValueType_Float4, 4},
    {52, "sLightEnvShadowLayerData", eEffectValueType_Float4, 4},
    {68, "sLightEnvColorData", eEffectValueType_Float4, 8},
    {100, "sLightEnvShadowArrayIndices", eEffectValueType_Float4, 0},
    {104, "sLightEnvShadowMatrixData", eEffectValueType_Float4, 4},
};
constexpr UniformMemberRow kBufferLightEnvForwardDataMembers[] = {
    {0, "sLightEnvForwardData", eEffectValueType_Float4, 27},
};
constexpr UniformMemberRow kBufferLightEnvForwardVertexDataMembers[] = {
    {0, "sLightEnvVertexSH", eEffectValueType_Float4, 9},
    {36, "sLightEnvVertexShadowSH", eEffectValueType_Float4, 4},
    {52, "sLightEnvVertexTotalSH", eEffectValueType_Float4, 0},
    {56, "sLightEnvForwardSpecularDir", eEffectValueType_Float3, 0},
    {60, "sLightEnvForwardSpecularColor", eEffectValueType_Float3, 0},
};
constexpr UniformMemberRow kBufferLightEnvViewMembers[] = {
    {0, "sLightGridZScale", eEffectValueType_Float, 0},
    {1, "sLightGridZBias", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferMeshMembers[] = {
    {0, "sMeshVertexCount", eEffectValueType_UInt, 0},        {1, "sMeshDstVertexCapacity", eEffectValueType_UInt, 0},
    {2, "sMeshNormalCount", eEffectValueType_UInt, 0},        {3, "sMeshSrcVertexStride", eEffectValueType_UInt, 0},
    {4, "sMeshDstVertexStride", eEffectValueType_UInt, 0},    {5, "sMeshSrcVertexUVStride", eEffectValueType_UInt, 0},
    {6, "sMeshNormal0SrcOffset", eEffectValueType_Int, 0},    {7, "sMeshNormal1SrcOffset", eEffectValueType_Int, 0},
    {8, "sMeshNormal2SrcOffset", eEffectValueType_Int, 0},    {9, "sMeshTexCoord0SrcOffset", eEffectValueType_Int, 0},
    {10, "sMeshTexCoord1SrcOffset", eEffectValueType_Int, 0}, {11, "sMeshColor0SrcOffset", eEffectValueType_Int, 0},
    {12, "sMeshColor1SrcOffset", eEffectValueType_Int, 0},    {13, "sMeshNormal0DstOffset", eEffectValueType_Int, 0},
    {14, "sMeshNormal1DstOffset", eEffectValueType_Int, 0},   {15, "sMeshNormal2DstOffset", eEffectValueType_Int, 0},
    {16, "sMeshTexCoord0DstOffset", eEffectValueType_Int, 0}, {17, "sMeshTexCoord1DstOffset", eEffectValueType_Int, 0},
    {18, "sMeshColor0DstOffset", eEffectValueType_Int, 0},    {19, "sMeshColor1DstOffset", eEffectValueType_Int, 0},
};
constexpr UniformMemberRow kBufferMeshBatchMembers[] = {
    {0, "sMeshBatchIndex", eEffectValueType_UInt, 0},
    {1, "sMeshBatchStartIndex", eEffectValueType_UInt, 0},
    {2, "sMeshBatchNumPrimitives", eEffectValueType_UInt, 0},
    {3, "sMeshBatchAdjacencyStartIndex", eEffectValueType_UInt, 0},
};
constexpr UniformMemberRow kBufferMeshDynamicBatchMembers[] = {
    {0, "sMeshLineGenerationBatchIndex", eEffectValueType_UInt, 0},
    {1, "sMeshBatchVertexOffset", eEffectValueType_UInt, 0},
    {2, "sMeshBatchVertexCapacity", eEffectValueType_UInt, 0},
};
constexpr UniformMemberRow kBufferHBAOMembers[] = {
    {0, "sUVToView", eEffectValueType_Float4, 0},
    {4, "sBaseColor", eEffectValueType_Float4, 0},
    {8, "sTargetScale", eEffectValueType_Float4, 0},
    {12, "sFullRes_TexelSize", eEffectValueType_Float4, 0},
    {16, "sLayerRes_TexelSize", eEffectValueType_Float4, 0},
    {20, "sJitter", eEffectValueType_Float4, 0},
    {24, "sHBAOScreenParams", eEffectValueType_Float4, 0},
    {28, "sBlurScreenParams", eEffectValueType_Float4, 0},
    {32, "sProjectionParams", eEffectValueType_Float4, 0},
    {36, "sDeinterleaving_Offset00", eEffectValueType_Float2, 0},
    {38, "sDeinterleaving_Offset10", eEffectValueType_Float2, 0},
    {40, "sDeinterleaving_Offset01", eEffectValueType_Float2, 0},
    {42, "sDeinterleaving_Offset11", eEffectValueType_Float2, 0},
    {44, "sLayerOffset", eEffectValueType_Float2, 0},
    {46, "sDistanceFalloff", eEffectValueType_Float, 0},
    {47, "sHBAODepthRange", eEffectValueType_Float, 0},
    {48, "sRadius", eEffectValueType_Float, 0},
    {49, "sMaxRadiusPixels", eEffectValueType_Float, 0},
    {50, "sNegInvRadius2", eEffectValueType_Float, 0},
    {51, "sAngleBias", eEffectValueType_Float, 0},
    {52, "sAOmultiplier", eEffectValueType_Float, 0},
    {53, "sIntensity", eEffectValueType_Float, 0},
    {54, "sNoiseTexSize", eEffectValueType_Float, 0},
    {55, "sBlurSharpness", eEffectValueType_Float, 0},
    {56, "sColorBleedSaturation", eEffectValueType_Float, 0},
    {57, "sAlbedoMultiplier", eEffectValueType_Float, 0},
    {58, "sLuminanceInfluence", eEffectValueType_Float, 0},
    {59, "sMaxDistance", eEffectValueType_Float, 0},
};
constexpr UniformMemberRow kBufferMaterial_ToolMembers[] = {
    {0, "sMaterialSelectedColor_Tool", eEffectValueType_Float4, 0},
};

template <uint32_t Count>
constexpr UniformBufferLayout LayoutOf(const UniformMemberRow (&members)[Count])
{
    return {members, Count};
}

} // namespace

constexpr UniformBufferLayout kUniformBufferLayouts[kEffectFixedLayoutBufferCount] = {
    LayoutOf(kBufferCameraMembers),                    // 0
    LayoutOf(kBufferSceneMembers),                     // 1
    LayoutOf(kBufferScene_ToolMembers),                // 2
    LayoutOf(kBufferObjectMembers),                    // 3
    LayoutOf(kBufferBatchMembers),                     // 4
    LayoutOf(kBufferLightsMembers),                    // 5
    LayoutOf(kBufferLightEnvMembers),                  // 6
    LayoutOf(kBufferLightCinMembers),                  // 7
    LayoutOf(kBufferSkinningMembers),                  // 8
    LayoutOf(kBufferSkinning_LowMembers),              // 9
    LayoutOf(kBufferShadowMembers),                    // 10
    LayoutOf(kBufferParticleMembers),                  // 11
    LayoutOf(kBufferSimpleMembers),                    // 12
    LayoutOf(kBufferPostMembers),                      // 13
    LayoutOf(kBufferBrushMembers),                     // 14
    LayoutOf(kBufferLightEnvData_HighMembers),         // 15
    LayoutOf(kBufferLightEnvData_MediumMembers),       // 16
    LayoutOf(kBufferLightEnvData_Medium2Members),      // 17
    LayoutOf(kBufferLightEnvForwardDataMembers),       // 18
    LayoutOf(kBufferLightEnvForwardVertexDataMembers), // 19
    LayoutOf(kBufferLightEnvViewMembers),              // 20
    LayoutOf(kBufferMeshMembers),                      // 21
    LayoutOf(kBufferMeshBatchMembers),                 // 22
    LayoutOf(kBufferMeshDynamicBatchMembers),          // 23
    LayoutOf(kBufferHBAOMembers),                      // 24
    LayoutOf(kBufferMaterial_ToolMembers),             // 25
};

namespace
{

constexpr uint32_t CountMemberRows()
{
    uint32_t count = 0;
    for (const UniformBufferLayout& layout : kUniformBufferLayouts)
        count += layout.count;
    return count;
}
static_assert(CountMemberRows() == kEffectUniformMemberCount, "the member table holds every layout's rows");

} // namespace

const UniformMemberRow* FindUniformMemberRow(int32_t bufferType, const char* name)
{
    if (bufferType < 0 || bufferType >= kEffectFixedLayoutBufferCount)
        return nullptr;
    const UniformBufferLayout& layout = kUniformBufferLayouts[bufferType];
    for (uint32_t i = 0; i < layout.count; ++i)
        if (std::strcmp(layout.members[i].name, name) == 0)
            return &layout.members[i];
    return nullptr;
}
