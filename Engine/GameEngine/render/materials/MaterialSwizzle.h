#pragma once

// Material swizzles: four components, each choosing an input channel or a constant, read up to the
// first None. A swizzle's value type is 0-3 for 1-4 components; -1 means none.

#include <cstdint>

// The values of EnumQXMaterialSwizzleType. Data may hold numbers outside them; every operation
// treats such a number as a component that is none of these.
enum MaterialSwizzleComponent : int32_t
{
    eMaterialSwizzle_None = 0,
    eMaterialSwizzle_X = 1,
    eMaterialSwizzle_Y = 2,
    eMaterialSwizzle_Z = 3,
    eMaterialSwizzle_W = 4,
    eMaterialSwizzle_Zero = 5,
    eMaterialSwizzle_One = 6,
};

struct MaterialSwizzle
{
    MaterialSwizzleComponent mComponent[4];
};

// The components before the first None (at most 4): 1-4 give value types 0-3, none gives -1.
int32_t GetSwizzleValueType(const MaterialSwizzle& swizzle);

// The highest channel read before the first None (X 0 to W 3; Zero, One and other numbers are
// skipped); -1 when none is read.
int32_t GetSwizzleHighestComponent(const MaterialSwizzle& swizzle);

// A swizzle of constants only: Zero writes 0.0 and One 1.0 at its position, up to the first None,
// and the result is the value type of the constants. A first None writes 0.0 to out[0] and gives
// 0. Any other component gives -1 (the constants before it are written).
int32_t GetSwizzleConstant(float out[4], const MaterialSwizzle& swizzle);

// The identity swizzle of value type 0-3 ((X), (X, Y), (X, Y, Z), (X, Y, Z, W), padded with None);
// four None for any other value.
MaterialSwizzle GetDefaultSwizzle(int32_t valueType);

// Whether a component may stand in a swizzle of that value type: X in 0-3, Y in 1-3, Z in 2-3, W in
// 3; Zero and One always; None and any other number never.
bool IsSwizzleComponentValid(int32_t component, int32_t valueType);
