#pragma once

// The engine's integer rectangle (window positions and client areas, for example). Made zeroed.

#include <cstdint>

#include "meta/MetaFwd.h"

struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Rect>)
{
    return "Rect";
}
template <>
MetaClassDescription* GetMetaClassDescription<Rect>();
