#include "render/effects/EffectFeature.h"
#include "render/effects/EffectTechniqueRows.h"

#include <initializer_list>

namespace
{

constexpr EffectFeatureKey Allows(std::initializer_list<EffectFeature> features)
{
    EffectFeatureKey key;
    for (EffectFeature feature : features)
        key.Set(FeatureIndex(feature));
    return key;
}

using enum EffectFeature;

constexpr int32_t kScene = kEffectCategoryScene;
constexpr int32_t kParticle = kEffectCategoryParticle;
constexpr int32_t kLight = kEffectCategoryLight;
constexpr int32_t kFullScreen = kEffectCategoryFullScreen;
constexpr int32_t kSimple = kEffectCategorySimple;
constexpr int32_t kCompute = kEffectCategoryCompute;

constexpr EffectFeatureKey kNone{};
constexpr EffectFeatureKey kSkinning = Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE});
constexpr EffectFeatureKey kMesh =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, LGT_TEXTURE, STATIC_SHADOW_TEXTURE, ENV_LIGHT_NPR_DISABLED,
            VAR_RIM_LIGHT, MESH_SPECULAR_ENVIRONMENT, VAR_SHADOW, ENV_LIGHTING, CIN_LIGHTING, ENV_KEY_LIGHT,
            ENV_LIGHT_POINT_SHADOW, ENV_LIGHT_SPOT_SHADOW, VAR_LINE_DEPTH_ALPHA_TEST});
constexpr EffectFeatureKey kParticles =
    Allows({SOFT_DEPTH_TEST, PARTICLE_FACING, PARTICLE_FACING_3D, PARTICLE_SMOOTH_ANIMATION, PARTICLE_VERTEX_TEXTURE,
            PARTICLE_ROTATION_3D, PARTICLE_ROTATION_3D_TEXTURE, PARTICLE_TEXCOORD, ENV_LIGHTING, ENV_LIGHT_POINT_SHADOW,
            ENV_LIGHT_SPOT_SHADOW, ALPHA_TEST, VAR_OUTPUT_DEPTH, VAR_LINEAR_DEPTH_FETCH, VAR_FRAMEBUFFER_FETCH,
            VAR_LINEAR_DEPTHFETCH_BLEND});
constexpr EffectFeatureKey kParticlesLinearDepth =
    Allows({PARTICLE_FACING, PARTICLE_FACING_3D, PARTICLE_SMOOTH_ANIMATION, PARTICLE_VERTEX_TEXTURE,
            PARTICLE_ROTATION_3D, PARTICLE_ROTATION_3D_TEXTURE, PARTICLE_TEXCOORD, ALPHA_TEST, VAR_OUTPUT_DEPTH,
            VAR_FRAMEBUFFER_FETCH, VAR_LINEAR_DEPTHFETCH_BLEND});
constexpr EffectFeatureKey kSimpleMesh =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, VERTEX_COLOR, VAR_CLIP_PLANE, VAR_ALPHA});
constexpr EffectFeatureKey kLinesRasterize =
    Allows({VAR_RIM_LIGHT, MESH_SPECULAR_ENVIRONMENT, VAR_SHADOW, VAR_LINEAR_DEPTH_FETCH, VAR_LINEAR_DEPTHFETCH_BLEND,
            VAR_LINE_STENCIL_MASK_TEST});
constexpr EffectFeatureKey kAlphaDepth = Allows({ALPHA_TEST, VAR_ALPHA, VAR_OUTPUT_DEPTH});
constexpr EffectFeatureKey kSkinningAlphaTest = Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, ALPHA_TEST});
constexpr EffectFeatureKey kAlphaTest = Allows({ALPHA_TEST});
constexpr EffectFeatureKey kSkinningAlphaDepth =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, ALPHA_TEST, VAR_ALPHA, VAR_OUTPUT_DEPTH});
constexpr EffectFeatureKey kSkinningAlpha =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, ALPHA_TEST, VAR_ALPHA});
constexpr EffectFeatureKey kShadowMap =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, VAR_CAMERA_CLIP_PLANES, MESH_SHADOW_CASCADE,
            MESH_SHADOW_DEPTH2, MESH_SHADOW_OUTPUT_COLOR, ALPHA_TEST});
constexpr EffectFeatureKey kToonOutline2 =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, VAR_SHADOW, ALPHA_TEST, VAR_ALPHA});
constexpr EffectFeatureKey kPostColor =
    Allows({POST_LEVELS, POST_RADIAL_BLUR, POST_TONEMAP, POST_TONEMAP_INTENSITY, POST_TONEMAP_FILMIC, POST_TONEMAP_RGB,
            POST_TONEMAP_DOF, POST_VIGNETTE_TINT, POST_DEPTH_OF_FIELD_1X, POST_DEPTH_OF_FIELD_2X,
            POST_DEPTH_OF_FIELD_3X, POST_NEW_DEPTH_OF_FIELD, POST_NEW_DEPTH_OF_FIELD_LOW_QUALITY,
            POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY, POST_NEW_DEPTH_OF_FIELD_HIGH_QUALITY, POST_BOKEH});
constexpr EffectFeatureKey kLightMap =
    Allows({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE, VERTEX_COLOR, VAR_SHADOW});
constexpr EffectFeatureKey kSharpShadows = Allows({VAR_SHARP_SHADOWS});
constexpr EffectFeatureKey kBrushOutline = Allows({DOF_VIGNETTE, BRUSH_OUTLINE, BRUSH_DEPTH_OF_FIELD});
constexpr EffectFeatureKey kShadowApply = Allows({VAR_SHARP_SHADOWS, VAR_LINEAR_DEPTH_FETCH, VAR_FRAMEBUFFER_FETCH});
constexpr EffectFeatureKey kColorApply = Allows({VAR_LINEAR_DEPTH_FETCH, VAR_FRAMEBUFFER_FETCH});
constexpr EffectFeatureKey kNewDofQualities =
    Allows({POST_NEW_DEPTH_OF_FIELD_LOW_QUALITY, POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY,
            POST_NEW_DEPTH_OF_FIELD_HIGH_QUALITY});
constexpr EffectFeatureKey kHbao = Allows({HBAO_RECONSTRUCT_NORMALS, HBAO_DEINTERLEAVED});
constexpr EffectFeatureKey kLineGeneration =
    Allows({SKINNING_COMPUTE, POST_SHADOW_SDSM, SHADOW_RESOLUTION_LOW, SHADOW_RESOLUTION_MED, VAR_CREASE_LINES,
            VAR_BOUNDARY_LINES, VAR_JAGGED_LINES, VAR_SMOOTH_LINES});
constexpr EffectFeatureKey kEvsmBlur0 =
    Allows({POST_TEXTURE_ARRAY, SHADOW_INPUT_2x, POST_SHADOW_SDSM, SHADOW_RESOLUTION_LOW, SHADOW_RESOLUTION_MED});
constexpr EffectFeatureKey kEvsmBlurH =
    Allows({SHADOW_INPUT_2x, POST_SHADOW_SDSM, SHADOW_RESOLUTION_LOW, SHADOW_RESOLUTION_MED});
constexpr EffectFeatureKey kEvsmBlurV =
    Allows({POST_TEXTURE_ARRAY, POST_SHADOW_SDSM, SHADOW_RESOLUTION_LOW, SHADOW_RESOLUTION_MED});
constexpr EffectFeatureKey kBokehSprites = Allows({BOKEH_GS});
constexpr EffectFeatureKey kBokehRaster = Allows({BOKEH_GS, BOKEH_ABERRATION});

// Shader files and pass macros are carried only where they are known; nothing reads them.
constexpr const char* kSceneBase = "SceneBase.fx";

} // namespace

// name, shader source, extra macro, category, allowed features besides VARNHOLT_TOOL.
const EffectTypeRow kEffectTypeRows[kEffectTypeCount] = {
    {"Mesh", kSceneBase, "SCENE_PASS_MAIN", kScene, kMesh}, // 0
    {"Particle", nullptr, nullptr, kParticle, kParticles},
    {"ParticleForceLinearDepth", nullptr, nullptr, kParticle, kParticlesLinearDepth},
    {"SceneSimple", nullptr, nullptr, kSimple, kSimpleMesh},
    {"SceneSimple_Texture", "SceneSimple.fx", "DIFFUSE_TEXTURE", kSimple, kSimpleMesh},
    {"SceneSimple_Cone", nullptr, nullptr, kSimple, kSimpleMesh}, // 5
    {"SceneNPRLinesCS_Rasterize", nullptr, nullptr, kScene, kLinesRasterize},
    {"SceneNPRLinesCS_LinearDepth", nullptr, nullptr, kScene, kAlphaDepth},
    {"ScenePreZ", nullptr, nullptr, kScene, kSkinningAlphaTest},
    {"ScenePreZLines", nullptr, nullptr, kScene, kAlphaTest},
    {"SceneForceLinearDepth", nullptr, nullptr, kScene, kSkinningAlphaDepth}, // 10
    {"SceneGlow", nullptr, nullptr, kScene, kSkinningAlpha},
    {"SceneShadowMap", nullptr, nullptr, kScene, kShadowMap},
    {"SceneGBuffer", kSceneBase, "SCENE_PASS_GBUFFER", kScene, kSkinningAlphaDepth},
    {"SceneGBufferLines", nullptr, nullptr, kScene, kAlphaDepth},
    {"SceneToonOutline", nullptr, nullptr, kScene, kSkinningAlpha}, // 15
    {"SceneToonOutline2", nullptr, nullptr, kScene, kToonOutline2},
    {"SceneToonOutline2_GBuffer", nullptr, nullptr, kScene, kSkinning},
    {"SceneVelocity", nullptr, nullptr, kScene, kSkinningAlphaTest},
    {"FX_GlowPrepare", nullptr, nullptr, kFullScreen, kNone},
    {"FX_Glow", "ScreenSpaceFX/FullScreenGlow.fx", nullptr, kFullScreen, kNone}, // 20
    {"FX_DepthOfFieldPrepare", nullptr, nullptr, kFullScreen, kNone},
    {"FX_GaussianBlur", nullptr, nullptr, kFullScreen, kNone},
    {"FX_GaussianBlur_Glow", nullptr, nullptr, kFullScreen, kNone},
    {"FX_GaussianBlur_Outline", nullptr, nullptr, kFullScreen, kNone},
    {"FX_BlurUp", nullptr, nullptr, kFullScreen, kNone}, // 25
    {"FX_MotionBlur", nullptr, nullptr, kFullScreen, kNone},
    {"FX_PostColor", nullptr, nullptr, kFullScreen, kPostColor},
    {"DynamicLightMap", nullptr, nullptr, kScene, kLightMap},
    {"FX_RadialBlur", nullptr, nullptr, kFullScreen, kNone},
    {"FX_FXAA", nullptr, nullptr, kFullScreen, kNone}, // 30
    {"FX_SMAA_EdgeDetect", nullptr, nullptr, kFullScreen, kNone},
    {"FX_SMAA_BlendWeight", nullptr, nullptr, kFullScreen, kNone},
    {"FX_SMAA_Final", nullptr, nullptr, kFullScreen, kNone},
    {"FX_CreateBufferRGBM", nullptr, nullptr, kFullScreen, kNone},
    {"FX_CreateLinearDepth", nullptr, nullptr, kFullScreen, kNone}, // 35
    {"FX_LinearDownSampleDepth", nullptr, nullptr, kFullScreen, kNone},
    {"FX_DownSampleDepth", nullptr, nullptr, kFullScreen, kNone},
    {"FX_OcclusionFilter", nullptr, nullptr, kFullScreen, kSharpShadows},
    {"FX_Null", nullptr, nullptr, kFullScreen, kNone},
    {"FX_Copy", nullptr, nullptr, kFullScreen, kNone}, // 40
    {"FX_CompositeAlpha", nullptr, nullptr, kFullScreen, kNone},
    {"FX_CompositeQuarter", nullptr, nullptr, kFullScreen, kNone},
    {"FX_CreateOutlineSrc", nullptr, nullptr, kFullScreen, kNone},
    {"FX_CreateOutline", nullptr, nullptr, kFullScreen, kNone},
    {"FX_BrushOutline", nullptr, nullptr, kFullScreen, kBrushOutline}, // 45
    {"FX_BrushOutline_Simple", nullptr, nullptr, kFullScreen, kBrushOutline},
    {"FX_BrushOffsetApply", nullptr, nullptr, kFullScreen, kNone},
    {"FX_BrushOutlineBlurPrepare", nullptr, nullptr, kFullScreen, kNone},
    {"FX_BrushOutlineBlur", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float_1x", nullptr, nullptr, kFullScreen, kNone}, // 50
    {"FX_MSAAResolveLines_Float_2x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float_4x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float_8x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float_16x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float2_1x", nullptr, nullptr, kFullScreen, kNone}, // 55
    {"FX_MSAAResolveLines_Float2_2x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float2_4x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float2_8x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float2_16x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float3_1x", nullptr, nullptr, kFullScreen, kNone}, // 60
    {"FX_MSAAResolveLines_Float3_2x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float3_4x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float3_8x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float3_16x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float4_1x", nullptr, nullptr, kFullScreen, kNone}, // 65
    {"FX_MSAAResolveLines_Float4_2x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float4_4x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float4_8x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_MSAAResolveLines_Float4_16x", nullptr, nullptr, kFullScreen, kNone},
    {"FX_FinalResolve", nullptr, nullptr, kFullScreen, kNone}, // 70
    {"SceneText", nullptr, nullptr, kSimple, kSimpleMesh},
    {"SceneSimple_Texture_AlphaOnly", nullptr, nullptr, kSimple, kSimpleMesh},
    {"SceneHLSMovieYUV", "SceneHLSMovie.fx", nullptr, kSimple, kNone},
    {"SceneHLSMovieRGB", nullptr, nullptr, kSimple, kNone},
    {"DirectionalLightShadow", nullptr, nullptr, kLight, kShadowApply}, // 75
    {"DirectionalLightShadow_High", nullptr, nullptr, kLight, kShadowApply},
    {"ProjectedTextureShadow", nullptr, nullptr, kLight, kShadowApply},
    {"ProjectedTextureColor", nullptr, nullptr, kLight, kColorApply},
    {"EnvLightShadowApply_Point", nullptr, nullptr, kLight, kNone},
    {"EnvLightShadowApply_Spot", nullptr, nullptr, kLight, kNone}, // 80
    {"EnvLightShadowApply_Static_Point", nullptr, nullptr, kLight, kNone},
    {"EnvLightShadowApply_Static_Spot", nullptr, nullptr, kLight, kNone},
    {"EnvLightShadowNull_Point", nullptr, nullptr, kLight, kNone},
    {"EnvLightShadowNull_Spot", nullptr, nullptr, kLight, kNone},
    {"EnvLightShadowApply_Directional", nullptr, nullptr, kLight, kNone}, // 85
    {"EnvLightShadowApply_DirectionalFade", nullptr, nullptr, kLight, kNone},
    {"FX_CreateOutlineSrcQuarter", nullptr, nullptr, kFullScreen, kNone},
    {"FX_NewDepthOfFieldPrepare", nullptr, nullptr, kFullScreen, kNone},
    {"FX_NewDepthOfFieldPrepareHalf", nullptr, nullptr, kFullScreen, kNewDofQualities},
    {"FX_NewDepthOfFieldPrepareAndMerge", nullptr, nullptr, kFullScreen, kNone}, // 90
    {"FX_DepthOfFieldBlurH1x", nullptr, nullptr, kFullScreen, kNewDofQualities},
    {"FX_DepthOfFieldBlurV1x", nullptr, nullptr, kFullScreen, kNewDofQualities},
    {"FX_HBAOLowestQuality", nullptr, nullptr, kFullScreen, kHbao},
    {"FX_HBAOLowQuality", nullptr, nullptr, kFullScreen, kHbao},
    {"FX_HBAOMediumQuality", nullptr, nullptr, kFullScreen, kHbao}, // 95
    {"FX_HBAOHighQuality", nullptr, nullptr, kFullScreen, kHbao},
    {"FX_HBAOHighestQuality", nullptr, nullptr, kFullScreen, kHbao},
    {"FX_HBAOBlurHorizontalNarrow", nullptr, nullptr, kFullScreen, kNone},
    {"FX_HBAOBlurHorizontalMedium", nullptr, nullptr, kFullScreen, kNone},
    {"FX_HBAOBlurHorizontalWide", nullptr, nullptr, kFullScreen, kNone}, // 100
    {"FX_HBAOBlurHorizontalExtraWide", nullptr, nullptr, kFullScreen, kNone},
    {"FX_HBAOBlurVerticalNarrow", nullptr, nullptr, kFullScreen, kNone},
    {"FX_HBAOBlurVerticalMedium", nullptr, nullptr, kFullScreen, kNone},
    {"FX_HBAOBlurVerticalWide", nullptr, nullptr, kFullScreen, kNone},
    {"FX_HBAOBlurVerticalExtraWide", nullptr, nullptr, kFullScreen, kNone}, // 105
    {"MakeMipLevel", nullptr, nullptr, kFullScreen, kNone},
    {"MakeMipLevel_Array", nullptr, nullptr, kFullScreen, kNone},
    {"CS_ComputeTest", nullptr, nullptr, kCompute, kNone},
    {"CS_ApplySkinning", "Compute/ComputeApplySkinning.fx", nullptr, kCompute, kNone},
    {"CS_LineGeneration", nullptr, nullptr, kCompute, kLineGeneration}, // 110
    {"CS_ClearIndirectDraw", nullptr, nullptr, kCompute, kNone},
    {"CS_LightDepthParameters", nullptr, nullptr, kCompute, kNone},
    {"CS_LightClustering", nullptr, nullptr, kCompute, kNone},
    {"CS_ShadowCascades_Auto", nullptr, nullptr, kCompute, kNone},
    {"CS_ShadowCascades_Manual", nullptr, nullptr, kCompute, kNone}, // 115
    {"CS_CullShadowCasters", nullptr, nullptr, kCompute, kNone},
    {"CS_EnvLightMakeEVSM_Blur0", nullptr, nullptr, kCompute, kEvsmBlur0},
    {"CS_EnvLightMakeEVSM_Blur1_H", nullptr, nullptr, kCompute, kEvsmBlurH},
    {"CS_EnvLightMakeEVSM_Blur2_H", nullptr, nullptr, kCompute, kEvsmBlurH},
    {"CS_EnvLightMakeEVSM_Blur3_H", nullptr, nullptr, kCompute, kEvsmBlurH}, // 120
    {"CS_EnvLightMakeEVSM_Blur4_H", nullptr, nullptr, kCompute, kEvsmBlurH},
    {"CS_EnvLightMakeEVSM_Blur1_V", nullptr, nullptr, kCompute, kEvsmBlurV},
    {"CS_EnvLightMakeEVSM_Blur2_V", nullptr, nullptr, kCompute, kEvsmBlurV},
    {"CS_EnvLightMakeEVSM_Blur3_V", nullptr, nullptr, kCompute, kEvsmBlurV},
    {"CS_EnvLightMakeEVSM_Blur4_V", nullptr, nullptr, kCompute, kEvsmBlurV}, // 125
    {"CS_DepthReduction_Pass0", nullptr, nullptr, kCompute, kNone},
    {"CS_DepthReduction_PassN", nullptr, nullptr, kCompute, kNone},
    {"CS_DepthReduction_PassFinal", nullptr, nullptr, kCompute, kNone},
    {"CS_BokehSprites", nullptr, nullptr, kCompute, kBokehSprites},
    {"FX_BokehRaster", nullptr, nullptr, kFullScreen, kBokehRaster}, // 130
    {"DebugMipUsage_Tool", nullptr, nullptr, kScene, kSkinning},
    {"BakeObjectNormals_Tool", nullptr, nullptr, kSimple, kNone},
    {"BakeObjectNormals_NormalMap_Tool", nullptr, nullptr, kSimple, kNone},
    {"BakeTangentNormals_Tool", nullptr, nullptr, kSimple, kNone},
    {"BakeLighting_Tool", nullptr, nullptr, kSimple, kNone}, // 135
    {"CS_LightmapBlurH_Tool", nullptr, nullptr, kCompute, kNone},
    {"CS_LightmapBlurV_Tool", nullptr, nullptr, kCompute, kNone},
    {"CS_LightmapFilter_Tool", nullptr, nullptr, kCompute, kNone},
    {"CS_LightmapConvert_Tool", nullptr, nullptr, kCompute, kNone},
    {"Particle_Xbox_Instanced", nullptr, nullptr, kParticle, kParticles}, // 140
};
