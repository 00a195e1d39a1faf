#pragma once

// The rows BuildMaterialTables copies into the material tables (render/materials/MaterialTables.h),
// one row per entry, in index order. Only the build reads them.

#include "render/materials/MaterialTables.h"

namespace MaterialTableRows
{

// The uniform-buffer column is the effect parameter type of that stage's material buffer.
inline constexpr MaterialShaderStageDesc kShaderStages[kMaterialShaderStageCount] = {
    {"Vertex", 26},   // BufferMaterialVertex
    {"Pixel", 27},    // BufferMaterialPixel
    {"Geometry", 28}, // BufferMaterialGeometry
    {"Compute", 29},  // BufferMaterialCompute
};

inline constexpr MaterialLightModelDesc kLightModels[kMaterialLightModelCount] = {
    {"Unlit", "MATERIAL_LIGHTMODEL_UNLIT", "eMaterialLightModel_Unlit", 0x7},
    {"VertexLit", "MATERIAL_LIGHTMODEL_VERTEXDIFFUSE", "eMaterialLightModel_VertexDiffuse", 0x7},
    {"Diffuse", "MATERIAL_LIGHTMODEL_DIFFUSE", "eMaterialLightModel_Diffuse", 0x7},
    {"Phong", "MATERIAL_LIGHTMODEL_PHONG", "eMaterialLightModel_Phong", 0x7},
    {"PhongGloss", "MATERIAL_LIGHTMODEL_PHONGGLOSS", "eMaterialLightModel_PhongGloss", 0x1},
    {"Toon", "MATERIAL_LIGHTMODEL_TOON", "eMaterialLightModel_Toon", 0x7},
    {"NPR", "MATERIAL_LIGHTMODEL_NPR", "eMaterialLightModel_NPR", 0x2},
    {"Physically Based Shading", "MATERIAL_LIGHTMODEL_PBS", "eMaterialLightModel_PBS", 0x3},
};

// The effect type column is an index into the effect type table.
inline constexpr MaterialPassDesc kPasses[kMaterialPassCount] = {
    {"Main", 0},                          // Mesh
    {"PreZ", 8},                          // ScenePreZ
    {"PreZLines", 9},                     // ScenePreZLines
    {"GBuffer", 13},                      // SceneGBuffer
    {"GBufferLines", 14},                 // SceneGBufferLines
    {"GBufferOutline", 17},               // SceneToonOutline2_GBuffer
    {"ShadowMap", 12},                    // SceneShadowMap
    {"Glow", 11},                         // SceneGlow
    {"Outline", 16},                      // SceneToonOutline2
    {"Velocity", 18},                     // SceneVelocity
    {"LinearDepth", 10},                  // SceneForceLinearDepth
    {"ProceduralLinesCS_Generate", 110},  // CS_LineGeneration
    {"ProceduralLinesCS_Rasterize", 6},   // SceneNPRLinesCS_Rasterize
    {"ProceduralLinesCS_LinearDepth", 7}, // SceneNPRLinesCS_LinearDepth
    {"MayaShader", -1},                   // drawn by no effect
    {"LightBake", 135},                   // BakeLighting_Tool
};

struct ChannelRow
{
    int32_t slot;
    MaterialChannelDesc desc;
};

// Slots 6, 18-23 and 28-36 stay empty.
inline constexpr ChannelRow kChannels[] = {
    {0, {"SurfaceNormal", "MATERIAL_CHANNEL_SURFACENORMAL"}},
    {1, {"DiffuseColor", "MATERIAL_CHANNEL_DIFFUSECOLOR"}},
    {2, {"SpecularColor", "MATERIAL_CHANNEL_SPECULARCOLOR"}},
    {3, {"EmissiveColor", "MATERIAL_CHANNEL_EMISSIVECOLOR"}},
    {4, {"VertexNormal", "MATERIAL_CHANNEL_VERTEXNORMAL"}},
    {5, {"InvertShadow", "MATERIAL_CHANNEL_INVERTSHADOW"}},
    {7, {"Gloss", "MATERIAL_CHANNEL_GLOSS"}},
    {8, {"AmbientOcclusion", "MATERIAL_CHANNEL_AO"}},
    {9, {"Glow", "MATERIAL_CHANNEL_GLOW"}},
    {10, {"OutlineSize", "MATERIAL_CHANNEL_OUTLINESIZE"}},
    {11, {"VertexOffset", "MATERIAL_CHANNEL_VERTEXOFFSET"}},
    {12, {"VertexColor0", "MATERIAL_CHANNEL_VERTEXCOLOR0"}},
    {13, {"VertexColor1", "MATERIAL_CHANNEL_VERTEXCOLOR1"}},
    {14, {"TexCoord0", "MATERIAL_CHANNEL_TEXCOORD0"}},
    {15, {"TexCoord1", "MATERIAL_CHANNEL_TEXCOORD1"}},
    {16, {"TexCoord2", "MATERIAL_CHANNEL_TEXCOORD2"}},
    {17, {"TexCoord3", "MATERIAL_CHANNEL_TEXCOORD3"}},
    {24, {"NprHatching", "MATERIAL_CHANNEL_NPRHATCHING"}},
    {25, {"LineColor", "MATERIAL_CHANNEL_LINECOLOR"}},
    {26, {"LineVisibility", "MATERIAL_CHANNEL_LINE_VISIBILITY"}},
    {27, {"LineGenerationStyle", "MATERIAL_CHANNEL_LINE_GENERATION_STYLE"}},
    {37, {"LineAlpha", "MATERIAL_CHANNEL_LINEALPHA"}},
    {38, {"Opacity", "MATERIAL_CHANNEL_OPACITY"}},
    {39, {"OpacityMask", "MATERIAL_CHANNEL_OPACITYMASK"}},
    {40, {"SpecularAlbedoColor", "MATERIAL_CHANNEL_SPECULAR_ALBEDO_COLOR"}},
    {41, {"Anisotropy", "MATERIAL_CHANNEL_ANISOTROPY"}},
    {42, {"SmoothSurfaceNormal", "MATERIAL_CHANNEL_SMOOTHSURFACENORMAL"}},
};

inline constexpr MaterialBlendModeDesc kBlendModes[kMaterialBlendModeCount] = {
    {"Opaque", 0, 0},
    {"AlphaTest", 0, 1},
    {"AlphaBlend", 1, 0},
    {"AlphaTestBlend", 1, 1},
};

inline constexpr MaterialTextureTypeDesc kTextureTypes[kMaterialTextureTypeCount] = {
    {"PrimaryColor"},
    {"Color"},
    {"DetailColor"},
    {"SharpDetail"},
    {"Normal"},
    {"Misc"},
    {"Vector2D"},
    {"NormalDxDy"},
    {"LinePatternMap"},
    {"LineVisibilityMap"},
    {"LineGenerationStyleMap"},
    {"PackedDetailMap"},
    {"SingleChannelDetailMap"},
};

// The macros of the four light-map cell colours are mixed-case, unlike the others.
inline constexpr MaterialPropertyDesc kProperties[kMaterialPropertyCount] = {
    {"GlossExponent", "MATERIAL_PROP_GLOSSEXPONENT"},
    {"GlowIntensity", "MATERIAL_PROP_GLOWINTENSITY"},
    {"SpecularPower", "MATERIAL_PROP_SPECULARPOWER"},
    {"OutlineColor", "MATERIAL_PROP_OUTLINECOLOR"},
    {"OutlineInvertColor", "MATERIAL_PROP_OUTLINEINVERTCOLOR"},
    {"OutlineZRange", "MATERIAL_PROP_OUTLINEZRANGE"},
    {"ToonGradientCutoff", "MATERIAL_PROP_TOONGRADIENTCUTOFF"},
    {"LineGenerateCreases", "MATERIAL_PROP_LINE_GENERATE_CREASES"},
    {"LineGenerateBoundaries", "MATERIAL_PROP_LINE_GENERATE_BOUNDARIES"},
    {"LineCreaseAngle", "MATERIAL_PROP_LINE_CREASE_ANGLE"},
    {"LineSmoothJaggedCreaseAngle", "MATERIAL_PROP_LINE_SMOOTH_JAGGED_CREASE_ANGLE"},
    {"LineGenerateSmooth", "MATERIAL_PROP_LINE_GENERATE_SMOOTH"},
    {"LineGenerateJagged", "MATERIAL_PROP_LINE_GENERATE_JAGGED"},
    {"LineMinWidth", "MATERIAL_PROP_LINE_MIN_WIDTH"},
    {"LineMaxWidth", "MATERIAL_PROP_LINE_MAX_WIDTH"},
    {"LineWidthFromLighting", "MATERIAL_PROP_LINE_WIDTH_FROM_LIGHTING"},
    {"LineLightingType", "MATERIAL_PROP_LINE_LIGHTING_TYPE"},
    {"LineLightingId", "MATERIAL_PROP_LINE_LIGHTING_ID"},
    {"LinePatternRepeat", "MATERIAL_PROP_LINE_PATTERN_REPEAT"},
    {"LitLineBias", "MATERIAL_PROP_LIT_LINE_BIAS"},
    {"LitLineScale", "MATERIAL_PROP_LIT_LINE_SCALE"},
    {"ConformNormal", "MATERIAL_PROP_CONFORMNORMAL"},
    {"LightmapCellColor0", "MATERIAL_PROP_LightmapCellColor0"},
    {"LightmapCellColor1", "MATERIAL_PROP_LightmapCellColor1"},
    {"LightmapCellColor2", "MATERIAL_PROP_LightmapCellColor2"},
    {"LightmapCellColor3", "MATERIAL_PROP_LightmapCellColor3"},
    {"QuantizeLightmap", "MATERIAL_PROP_QUANTIZE_LIGHT_MAP"},
    {"CellBandIntensityScale", "MATERIAL_PROP_CELL_BAND_INTENSITY_SCALE"},
    {"LightIntensityScale", "MATERIAL_PROP_LIGHT_INTENSITY_SCALE"},
    {"NPRLineFalloff", "MATERIAL_PROP_NPR_LINE_FALLOFF"},
    {"NPRLineAlphaFalloff", "MATERIAL_PROP_NPR_LINE_ALPHA_FALLOFF"},
    {"DrawHiddenLines", "MATERIAL_PROP_DRAW_HIDDEN_LINES"},
    {"AlphaMeshCullsLines", "MATERIAL_PROP_ALPHA_CULLS_LINES"},
    {"UseArtistNormal", "MATERIAL_PROP_USE_ARTIST_NORMAL"},
    {"HorizonFade", "MATERIAL_PROP_HORIZON_FADE"},
};

inline constexpr MaterialTexturePropertyDesc kTextureProperties[kMaterialTexturePropertyCount] = {
    {"Toon", "MATERIAL_TEXTUREPROP_TOON"},
};

// The texture property's parameters: their names (the value type, a 32-bit integer, is set by the
// build from the type registry).
inline constexpr const char* kTexturePropertyParamNames[kMaterialTexturePropertyParamCount] = {
    "ToonShades",
};

inline constexpr const char* kValueKindNames[kMaterialValueKindCount] = {"Color", "Normal", "Scalar", "Vector"};

inline constexpr MaterialParameterTypeDesc kValueTypes[kMaterialValueTypeCount] = {
    {1, 3}, {2, 4}, {3, 5}, {4, 6}, {4, -1},
};

// Input 15 is named "SharpFilter" but its macro says SHARPDETAIL.
inline constexpr MaterialInputDesc kInputs[kMaterialInputCount] = {
    {"VertexColor0", "MATERIAL_INPUT_VERTEXCOLOR0"},
    {"VertexColor1", "MATERIAL_INPUT_VERTEXCOLOR1"},
    {"TexCoord0", "MATERIAL_INPUT_TEXCOORD0"},
    {"TexCoord1", "MATERIAL_INPUT_TEXCOORD1"},
    {"TexCoord2", "MATERIAL_INPUT_TEXCOORD2"},
    {"TexCoord3", "MATERIAL_INPUT_TEXCOORD3"},
    {"Position", "MATERIAL_INPUT_POSITION"},
    {"LinearDepth", "MATERIAL_INPUT_LINEARDEPTH"},
    {"SmoothNormal", "MATERIAL_INPUT_SMOOTHNORMAL"},
    {"VertexNormal", "MATERIAL_INPUT_VERTEXNORMAL"},
    {"VertexTangent", "MATERIAL_INPUT_VERTEXTANGENT"},
    {"VertexBinormal", "MATERIAL_INPUT_VERTEXBINORMAL"},
    {"Camera", "MATERIAL_INPUT_CAMERA"},
    {"SurfaceNormal", "MATERIAL_INPUT_SURFACENORMAL"},
    {"Reflection", "MATERIAL_INPUT_REFLECTION"},
    {"SharpFilter", "MATERIAL_INPUT_SHARPDETAIL"},
    {"DstLinearDepth", "MATERIAL_INPUT_DSTLINEARDEPTH"},
    {"Time", "MATERIAL_INPUT_TIME"},
    {"CameraFar", "MATERIAL_INPUT_CAMERAFAR"},
    {"ObjectToWorld0", "MATERIAL_INPUT_OBJECTTOWORLD0"},
    {"ObjectToWorld1", "MATERIAL_INPUT_OBJECTTOWORLD1"},
    {"ObjectToWorld2", "MATERIAL_INPUT_OBJECTTOWORLD2"},
    {"ObjectPosition", "MATERIAL_INPUT_OBJECTPOSITION"},
    {"FrontFace", "MATERIAL_INPUT_FRONTFACE"},
    {"LineTexCoord", "MATERIAL_INPUT_LINETEXCOORD"},
    {"LightIntensitySmooth", "MATERIAL_INPUT_LIGHTINTENSITYSMOOTH"},
    {"LightIntensityQuantized", "MATERIAL_INPUT_LIGHTINTENSITYQUANTIZED"},
    {"Shadow", "MATERIAL_INPUT_SHADOW"},
    {"LightColorDiffuse", "MATERIAL_INPUT_LIGHTCOLORDIFFUSE"},
    {"LightColorSpecular", "MATERIAL_INPUT_LIGHTCOLORSPECULAR"},
    {"LightCinKeyIntensity", "MATERIAL_INPUT_LIGHTCINKEYINTENSITY"},
    {"LightCinRimIntensity", "MATERIAL_INPUT_LIGHTCINRIMINTENSITY"},
    {"LightCinFillIntensity", "MATERIAL_INPUT_LIGHTCINFILLINTENSITY"},
    {"CameraPosition", "MATERIAL_INPUT_CAMERAPOSITION"},
    {"ScreenTexCoord", "MATERIAL_INPUT_SCREENTEXCOORD"},
    {"SceneTime", "MATERIAL_INPUT_SCENE_TIME"},
};

inline constexpr TextureTransformParamDesc kTextureTransformParams[kTextureTransformParamCount] = {
    {"MoveU", "Move U"},
    {"MoveV", "Move V"},
    {"ScaleU", "Scale U"},
    {"ScaleV", "Scale V"},
    {"ScaleOriginU", "Scale Origin U"},
    {"ScaleOriginV", "Scale Origin V"},
    {"ShearU", "Shear U"},
    {"ShearV", "Shear V"},
    {"ShearOriginU", "Shear Origin U"},
    {"ShearOriginV", "Shear Origin V"},
    {"RotateOriginU", "Rotate Origin U"},
    {"RotateOriginV", "Rotate Origin V"},
    {"Rotate", "Rotate"},
};

} // namespace MaterialTableRows
