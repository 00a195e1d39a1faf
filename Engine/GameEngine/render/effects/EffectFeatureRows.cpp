#include "render/effects/EffectFeature.h"
#include "render/effects/EffectTechniqueRows.h"

#include <initializer_list>

namespace
{

// Excluded-quality masks: bit q is quality q.
constexpr uint32_t kAtHigh = 0x1;
constexpr uint32_t kAtMedium2 = 0x4;
constexpr uint32_t kAtLow = 0x8;
constexpr uint32_t kBelowHigh = 0xE;
constexpr uint32_t kAllButMedium2 = 0xFFFFFFFB;
// Excluded-platform mask: platform id 4, "Xbox".
constexpr uint32_t kOnXbox = 0x10;

constexpr StaticFeatureSet Needs(std::initializer_list<EffectFeature> features)
{
    StaticFeatureSet set = 0;
    for (EffectFeature feature : features)
        set |= uint64_t{1} << FeatureIndex(feature);
    return set;
}

constexpr DynamicFeatureSet Adds(std::initializer_list<EffectFeature> features)
{
    DynamicFeatureSet set = 0;
    for (EffectFeature feature : features)
        set |= 1u << (FeatureIndex(feature) - kEffectStaticFeatureCount);
    return set;
}

using enum EffectFeature;

} // namespace

const EffectQualityDesc kEffectQualityRows[kEffectQualityCount] = {
    {"QX_TECH_HIGH", "_QHI"},
    {"QX_TECH_MEDIUM", "_QMD"},
    {"QX_TECH_MEDIUM2", "_QMD2"},
    {"QX_TECH_LOW", "_QLO"},
};

// macro, suffix, required static, implied dynamic, excluded qualities, excluded platforms, minimum
// and maximum version, dynamic flag. The HBAO suffixes carry no leading "_": stored program names use
// them as they are.
const EffectFeatureDesc kEffectFeatureRows[kEffectFeatureCount] = {
    {"VARNHOLT_TOOL", "_TOOL", 0, 0, 0, 0, -1, -1, 0},
    {"SKINNING_ON", "_SKN", 0, 0, kAtHigh, 0, -1, -1, 0},
    {"SKINNING_SINGLE", "_1SKN", Needs({SKINNING_ON}), 0, kAtHigh, 0, -1, -1, 0},
    {"SKINNING_COMPUTE", "_SKNCS", 0, 0, kBelowHigh, 0, -1, -1, 0},
    {"LGT_TEXTURE", "_LM", 0, 0, 0, 0, -1, -1, 0},
    {"STATIC_SHADOW_TEXTURE", "_SSM", 0, 0, 0, 0, -1, 0, 0},
    {"VERTEX_COLOR", "_VC", 0, 0, 0, 0, -1, -1, 0},
    {"SOFT_DEPTH_TEST", "_SOFTZ", 0, Adds({VAR_ALPHA}), 0, 0, -1, -1, 0},
    {"PARTICLE_FACING", "_FACE", 0, 0, 0, 0, -1, -1, 0},
    {"PARTICLE_FACING_3D", "_FACE3D", 0, 0, 0, 0, -1, -1, 0},
    {"PARTICLE_SMOOTH_ANIMATION", "_SMOOTH", 0, 0, 0, 0, -1, -1, 0},
    {"PARTICLE_VERTEX_TEXTURE", "_VTEX", 0, 0, 0, 0, -1, -1, 0},
    {"PARTICLE_ROTATION_3D", "_R3D", 0, 0, 0, 0, -1, -1, 0},
    {"PARTICLE_ROTATION_3D_TEXTURE", "_R3DTX", Needs({PARTICLE_VERTEX_TEXTURE, PARTICLE_ROTATION_3D}), 0, 0, 0, -1, -1,
     0},
    {"PARTICLE_TEXCOORD", "_TC", 0, 0, 0, 0, -1, -1, 0},
    {"POST_LEVELS", "_LEVELS", 0, 0, 0, 0, -1, -1, 0},
    {"POST_RADIAL_BLUR", "_RADIAL", 0, 0, 0, 0, -1, -1, 0},
    {"POST_TONEMAP", "_TONE", 0, 0, 0, 0, -1, -1, 0},
    {"POST_TONEMAP_INTENSITY", "_TINT", 0, 0, 0, 0, -1, -1, 0},
    {"POST_TONEMAP_FILMIC", "_FILM", 0, 0, 0, 0, -1, -1, 0},
    {"POST_TONEMAP_RGB", "_FILMRGB", 0, 0, 0, 0, -1, -1, 0},
    {"POST_TONEMAP_DOF", "_TONEDOF", 0, 0, 0, 0, -1, -1, 0},
    {"POST_VIGNETTE_TINT", "_VTINT", 0, 0, 0, 0, -1, -1, 0},
    {"POST_DEPTH_OF_FIELD_1X", "_DOF1", 0, 0, 0, 0, -1, -1, 0},
    {"POST_DEPTH_OF_FIELD_2X", "_DOF2", 0, 0, 0, 0, -1, -1, 0},
    {"POST_DEPTH_OF_FIELD_3X", "_DOF3", 0, 0, 0, 0, -1, -1, 0},
    {"POST_NEW_DEPTH_OF_FIELD", "_NEWDOF", 0, 0, 0, 0, -1, -1, 0},
    {"POST_NEW_DEPTH_OF_FIELD_LOW_QUALITY", "_NEWDOF_LOW", 0, 0, 0, 0, -1, -1, 0},
    {"POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY", "_NEWDOF_MEDIUM", 0, 0, kAtLow, 0, -1, -1, 0},
    {"POST_NEW_DEPTH_OF_FIELD_HIGH_QUALITY", "_NEWDOF_HIGH", 0, 0, kBelowHigh, 0, -1, -1, 0},
    {"POST_NEW_DEPTH_OF_FIELD_DEBUG", "_NEWDOFDEBUG", 0, 0, 0, 0, -1, -1, 0},
    {"BOKEH_GS", "_BOKEH_GS", 0, 0, 0, 0, -1, -1, 0},
    {"BOKEH_ABERRATION", "_BOKEH_AB", 0, 0, 0, 0, -1, -1, 0},
    {"POST_BOKEH", "_BOKEH", 0, 0, 0, 0, -1, -1, 0},
    {"DOF_VIGNETTE", "_VDOF", 0, 0, 0, 0, -1, -1, 0},
    {"BRUSH_OUTLINE", "_BOUT", 0, 0, 0, 0, -1, -1, 0},
    {"BRUSH_DEPTH_OF_FIELD", "_BDOF", 0, 0, 0, 0, -1, -1, 0},
    {"POST_TEXTURE_ARRAY", "_ARR", 0, 0, 0, 0, -1, -1, 0},
    {"SHADOW_INPUT_2x", "_S2x", 0, 0, 0, 0, -1, -1, 0},
    {"POST_SHADOW_SDSM", "_SDSM", 0, 0, 0, 0, -1, -1, 0},
    {"SHADOW_RESOLUTION_LOW", "_SLOW", 0, 0, 0, 0, -1, -1, 0},
    {"SHADOW_RESOLUTION_MED", "_SMED", 0, 0, 0, 0, -1, -1, 0},
    {"HBAO_RECONSTRUCT_NORMALS", "HBAO_RN", 0, 0, 0, 0, -1, -1, 0},
    {"HBAO_DEINTERLEAVED", "HBAO_D", 0, 0, 0, 0, -1, -1, 0},
    {"HBAO_DEINTERLEAVED_2X", "HBAO_D2X", 0, 0, 0, 0, -1, -1, 0},
    {"HBAO_DEINTERLEAVED_4X", "HBAO_D4X", 0, 0, 0, 0, -1, -1, 0},
    {"ENV_LIGHT_NPR_DISABLED", "_NOENVNPR", 0, 0, kAtMedium2, 0, 1, -1, 1},
    {"VAR_RIM_LIGHT", "_RIM", 0, 0, 0, 0, -1, 0, 1},
    {"MESH_SPECULAR_ENVIRONMENT", "_SENV", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_SHADOW", "_SHADOW", 0, 0, kBelowHigh, 0, -1, 0, 1},
    {"ENV_LIGHTING", "_ENVLIT", 0, 0, 0, 0, 1, -1, 1},
    {"CIN_LIGHTING", "_CINLIT", 0, 0, 0, 0, 1, -1, 1},
    {"ENV_KEY_LIGHT", "_KEYLIT", 0, 0, 0, 0, 1, -1, 1},
    {"ENV_LIGHT_POINT_SHADOW", "_PSHDW", 0, Adds({ENV_LIGHTING, ENV_LIGHT_SPOT_SHADOW}), kAllButMedium2, 0, 1, -1, 1},
    {"ENV_LIGHT_SPOT_SHADOW", "_SSHDW", 0, Adds({ENV_LIGHTING}), kAllButMedium2, 0, 1, -1, 1},
    {"VAR_CLIP_PLANE", "_CLIP", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_CAMERA_CLIP_PLANES", "_CLIP4", 0, 0, 0, kOnXbox, -1, -1, 1},
    {"MESH_SHADOW_CASCADE", "_CSM", 0, 0, kBelowHigh, 0, 1, -1, 1},
    {"MESH_SHADOW_DEPTH2", "_SD2", 0, 0, 0, 0, 1, -1, 1},
    {"MESH_SHADOW_OUTPUT_COLOR", "_SC", 0, 0, 0, 0, 1, -1, 1},
    {"ALPHA_TEST", "_ATST", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_ALPHA", "_A", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_SHARP_SHADOWS", "_SHARP", 0, 0, 0, 0, -1, 0, 1},
    {"VAR_OUTPUT_DEPTH", "_ODEPTH", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_LINEAR_DEPTH_FETCH", "_LINZ", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_FRAMEBUFFER_FETCH", "_FBFETCH", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_LINEAR_DEPTHFETCH_BLEND", "_LDFETCHB", 0, Adds({ALPHA_TEST, VAR_ALPHA}), 0, 0, -1, -1, 1},
    {"VAR_CREASE_LINES", "_CREL", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_BOUNDARY_LINES", "_BOUL", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_JAGGED_LINES", "_JAGL", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_SMOOTH_LINES", "_SMOL", 0, 0, 0, 0, -1, -1, 1},
    {"VAR_LINE_DEPTH_ALPHA_TEST", "_DLAT", 0, 0, kBelowHigh, 0, -1, -1, 1},
    {"VAR_LINE_STENCIL_MASK_TEST", "_SMAT", 0, 0, 0, 0, -1, -1, 1},
};
