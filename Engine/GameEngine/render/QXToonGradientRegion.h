#pragma once

// One band of a texture's toon gradient: its colour, its size and the size of the blend into the
// next band.

#include "core/math/Color.h"
#include "meta/MetaFwd.h"

struct QXToonGradientRegion
{
    Color mColor;
    float mSize = 0.0f;
    float mGradientSize = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXToonGradientRegion>)
{
    return "QXToonGradientRegion";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXToonGradientRegion>();
