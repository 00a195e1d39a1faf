#pragma once

// The value types of the effect parameters: codes 0 to 2 are the binding slots of the three kinds of
// parameter type (a uniform buffer, a texture, a GPU buffer), codes 3 to 15 the types of uniform-
// buffer members. Sizes and alignments count dwords (4 bytes).

#include <cstdint>

enum EffectValueType : uint32_t
{
    eEffectValueType_UniformBuffer = 0,
    eEffectValueType_Texture = 1,
    eEffectValueType_Buffer = 2,
    eEffectValueType_Float = 3,
    eEffectValueType_Float2 = 4,
    eEffectValueType_Float3 = 5,
    eEffectValueType_Float4 = 6,
    eEffectValueType_Float4x4 = 7,
    eEffectValueType_Int = 8,
    eEffectValueType_Int2 = 9,
    eEffectValueType_Int3 = 10,
    eEffectValueType_Int4 = 11,
    eEffectValueType_UInt = 12,
    eEffectValueType_UInt2 = 13,
    eEffectValueType_UInt3 = 14,
    eEffectValueType_UInt4 = 15,
};

constexpr uint32_t kEffectValueTypeCount = 16;

struct EffectValueTypeInfo
{
    int32_t mBaseType;  // the code of the scalar (float, int, uint) or of the binding slot itself
    int32_t mSize;      // dwords
    int32_t mAlignment; // dwords
};

// The record of a value code; null for a code outside 0-15.
const EffectValueTypeInfo* GetEffectValueTypeInfo(uint32_t code);
