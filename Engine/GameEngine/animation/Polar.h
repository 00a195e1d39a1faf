#pragma once

// A direction and distance as three floats: the distance mR and two angles, mTheta (about the up
// axis) and mPhi (elevation). A new polar is one unit straight ahead (1, 0, 0). Keyframed and
// single polar values blend the three floats as plain numbers, angles included.

#include "meta/MetaFwd.h"

struct Polar
{
    float mR = 1.0f;
    float mTheta = 0.0f;
    float mPhi = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Polar>)
{
    return "Polar";
}
template <>
MetaClassDescription* GetMetaClassDescription<Polar>();
