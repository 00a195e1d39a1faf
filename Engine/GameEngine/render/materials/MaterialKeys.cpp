#include "render/materials/MaterialKeys.h"

#include "render/materials/QXMaterialData.h"

namespace MaterialKeys
{
const Symbol kBlendMode("Material - Blend Mode");
const Symbol kVisible("Material - Visible");
const Symbol kShadowReceiveEnable("Material - Shadow Receive Enable");
const Symbol kShadowCastEnable("Material - Shadow Cast Enable");
const Symbol kLightRimEnable("Material - Light Rim Enable");
const Symbol kDoubleSided("Material - Double Sided");
const Symbol kLightGroupKey("Material - Light Group Key");
const Symbol kToonShades("Material - Toon Shades");
const Symbol kOutlineColor("Material - Outline Color");
const Symbol kGenerateCreases("Material - Generate Creases");
const Symbol kGenerateBoundaries("Material - Generate Boundaries");
const Symbol kGenerateSmooth("Material - Generate Smooth");
const Symbol kGenerateJagged("Material - Generate Jagged");
const Symbol kLineFalloffOverrides("Material - Line Falloff Overrides");
const Symbol kLineAlphaFalloffOverrides("Material - Line Alpha Falloff Overrides");
const Symbol kGlossExponent("Material - Gloss Exponent");
const Symbol kGlowIntensity("Material - Glow Intensity");
const Symbol kSpecularPower("Material - Specular Power");
const Symbol kOutlineInvertColor("Material - Outline Invert Color");
const Symbol kOutlineZRange("Material - Outline Z Range");
const Symbol kCreaseAngle("Material - Crease Angle");
const Symbol kSmoothJaggedCreaseAngle("Material - Smooth/Jagged Crease Angle");
const Symbol kMinimumLineWidth("Material - Minimum Line Width");
const Symbol kMaximumLineWidth("Material - Maximum Line Width");
const Symbol kLineWidthFromLighting("Material - Line Width From Lighting");
const Symbol kLineWidthLightingType("Material - Line Width Lighting Type");
const Symbol kLineWidthLightId("Material - Line Width Light Id");
const Symbol kLinePatternRepeat("Material - Line Pattern Repeat");
const Symbol kLitLineBias("Material - Lit Line Bias");
const Symbol kLitLineScale("Material - Lit Line Scale");
const Symbol kConformNormal("Material - Conform Normal");
const Symbol kLightmapQuantize("Material - Lightmap Quantize");
const Symbol kCellbandIntensityScale("Material - Cellband Intensity Scale");
const Symbol kLightIntensityScale("Material - Light Intensity Scale");
const Symbol kDrawHiddenLines("Material - Draw Hidden Lines");
const Symbol kForceLinearCullsLines("Material - Force Linear Culls Lines");
const Symbol kSmoothLinesFromArtistNormal("Material - Smooth Lines From Artist Normal");
const Symbol kHorizonFade("Material - Horizon Fade");
const Symbol kLightmapCellColor[4] = {
    Symbol("Material - Lightmap Cell Color 0"),
    Symbol("Material - Lightmap Cell Color 1"),
    Symbol("Material - Lightmap Cell Color 2"),
    Symbol("Material - Lightmap Cell Color 3"),
};
const Symbol kToonTexture("Material - Toon Texture");
const Symbol kLightModel("Material - Light Model");
const Symbol kNormalSpace("Material - Normal Space");
const Symbol kDoubleSidedNormals("Material - Double Sided Normals");
const Symbol kMaterialData(kMaterialDataKeyName);
const Symbol kCellBands("Material - Cell Bands");
const Symbol kSpecularCellBand("Material - Specular Cell Band");
const Symbol kGenerateSilhouette("Material - Generate Silhouette");
const Symbol kMaterialExpressionTree("__QXMaterialExpressionTree__");
const Symbol kLegacyMaterialParams("__QXLegacyMaterialParams__");
} // namespace MaterialKeys
