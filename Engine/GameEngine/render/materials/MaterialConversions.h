#pragma once

// Small conversions between the material tables' numbers and the rest of the render code: render
// blend modes to material blend modes, value types from component counts and type descriptions,
// property value types, channel type names and quality masks. Results are signed; -1 means none.

#include <cstdint>

class MetaClassDescription;

// The first channel slot, in index order, whose name has the Symbol of `name` (ASCII case does not
// matter); -1 for null or when no slot has it. Reads the built channel table.
int32_t FindMaterialChannelByName(const char* name);

// The material blend mode of a render blend mode number: 1, 8 and 9 blend; 2 and 10 test and blend;
// 3, 4 and 11-14 test; every other number is opaque.
int32_t GetMaterialBlendModeForBlendMode(int32_t blendMode);

// Flag bits that turn a material blend mode into its blended counterpart.
constexpr uint32_t kMaterialBlendFlag_BlendOpaque = 1u << 2;    // Opaque becomes AlphaBlend
constexpr uint32_t kMaterialBlendFlag_BlendAlphaTest = 1u << 3; // AlphaTest becomes AlphaTestBlend

// Opaque with the first flag becomes AlphaBlend, AlphaTest with the second AlphaTestBlend; anything
// else is returned as it is.
int32_t GetBlendedMaterialBlendMode(int32_t materialBlendMode, uint32_t flags);

// 1 for a non-zero value, else 0.
int32_t ToBinaryFlag(int32_t value);

// Both material quality levels: bit 0 high, bit 1 low.
uint32_t GetAllMaterialQualitiesMask();
// A 4-bit effect quality mask: its high bit 0 gives material bit 0, any of bits 1-3 material bit 1.
uint32_t EffectQualitiesToMaterialQualities(uint32_t effectQualities);

// 1-4 components give value types 0-3; -1 for any other count.
int32_t ValueTypeFromComponentCount(int32_t componentCount);
// float 0, Vector2 1, Vector3 2, Vector4 and Color 3 (by identity of the registry's descriptions);
// -1 for null or any other type.
int32_t ValueTypeFromMetaType(const MetaClassDescription* type);
// The property value type index 0-6 of a description; -1 for null or one of none of the seven.
int32_t FindMaterialPropertyValueType(const MetaClassDescription* type);

// The second number of a value type record (3-6 for value types 0-3, -1 for 4); -1 outside 0-4.
int32_t GetMaterialParameterTypeCode(int32_t valueType);

// The shader type of a channel value: kind 0-3 is 1-4 components, precision 0 "fixed", 1 "half",
// 2 "float" ("half4", "float"); kind 4 is "QXMaterialChannels" at any precision; the empty text for
// any other kind or precision.
const char* GetMaterialChannelTypeName(int32_t kind, int32_t precision);
