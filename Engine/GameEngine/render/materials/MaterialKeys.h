#pragma once

// The keys that material and agent property sets hold material settings under ("Material - Blend
// Mode", ...): process-wide Symbols built before the engine starts. Material instances, the material
// tables and the material runtime read them; the material property each one feeds is named beside it.

#include "core/text/Symbol.h"

namespace MaterialKeys
{
extern const Symbol kBlendMode; // BlendMode
// bool
extern const Symbol kVisible;
extern const Symbol kShadowReceiveEnable;
extern const Symbol kShadowCastEnable;
extern const Symbol kLightRimEnable;
extern const Symbol kDoubleSided;
extern const Symbol kLightGroupKey; // Symbol
extern const Symbol kToonShades;    // int: "ToonShades"
extern const Symbol kOutlineColor;  // Color: "OutlineColor"
// float: "LineGenerateCreases", "LineGenerateBoundaries", "LineGenerateSmooth", "LineGenerateJagged"
extern const Symbol kGenerateCreases;
extern const Symbol kGenerateBoundaries;
extern const Symbol kGenerateSmooth;
extern const Symbol kGenerateJagged;
// Vector3: "NPRLineFalloff", "NPRLineAlphaFalloff"
extern const Symbol kLineFalloffOverrides;
extern const Symbol kLineAlphaFalloffOverrides;
// float: "GlossExponent", "GlowIntensity", "SpecularPower"
extern const Symbol kGlossExponent;
extern const Symbol kGlowIntensity;
extern const Symbol kSpecularPower;
extern const Symbol kOutlineInvertColor; // Color: "OutlineInvertColor"
extern const Symbol kOutlineZRange;      // Vector2: "OutlineZRange"
// float: "LineCreaseAngle", "LineSmoothJaggedCreaseAngle"
extern const Symbol kCreaseAngle;
extern const Symbol kSmoothJaggedCreaseAngle;
// float: "LineMinWidth", "LineMaxWidth", "LineWidthFromLighting", "LineLightingType", "LineLightingId",
// "LinePatternRepeat", "LitLineBias", "LitLineScale"
extern const Symbol kMinimumLineWidth;
extern const Symbol kMaximumLineWidth;
extern const Symbol kLineWidthFromLighting;
extern const Symbol kLineWidthLightingType;
extern const Symbol kLineWidthLightId;
extern const Symbol kLinePatternRepeat;
extern const Symbol kLitLineBias;
extern const Symbol kLitLineScale;
// float: "ConformNormal", "QuantizeLightmap", "CellBandIntensityScale", "LightIntensityScale",
// "DrawHiddenLines", "AlphaMeshCullsLines", "UseArtistNormal", "HorizonFade"
extern const Symbol kConformNormal;
extern const Symbol kLightmapQuantize;
extern const Symbol kCellbandIntensityScale;
extern const Symbol kLightIntensityScale;
extern const Symbol kDrawHiddenLines;
extern const Symbol kForceLinearCullsLines;
extern const Symbol kSmoothLinesFromArtistNormal;
extern const Symbol kHorizonFade;
// Color: "LightmapCellColor0" .. "LightmapCellColor3"
extern const Symbol kLightmapCellColor[4];
extern const Symbol kToonTexture;        // texture: the material tables' toon texture
extern const Symbol kLightModel;         // EnumQXMaterialLightModelType, -1 when absent
extern const Symbol kNormalSpace;        // EnumQXMaterialNormalSpaceType, 0 when absent
extern const Symbol kDoubleSidedNormals; // bool, false when absent
extern const Symbol kMaterialData;       // compiled material data ("__QXMaterialData__")
// Kept by the data files; nothing reads them.
extern const Symbol kCellBands;
extern const Symbol kSpecularCellBand;
extern const Symbol kGenerateSilhouette;
extern const Symbol kMaterialExpressionTree;
extern const Symbol kLegacyMaterialParams;
} // namespace MaterialKeys
