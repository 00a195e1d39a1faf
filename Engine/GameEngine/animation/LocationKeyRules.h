#pragma once

// Key arithmetic of location tracks (animation/LocationBlending.h). A blend starts from a copy of
// the earlier operand; the difference of two locations is the default location, so a
// knot-to-knot rate is that scaled by the reciprocal gap.

#include "animation/AnimatedKeyRules.h"
#include "animation/LocationBlending.h"

template <>
struct AnimatedKeyRules<LocationInfo> : AnimatedKeyRulesBase<LocationInfo, AnimatedKeyRules<LocationInfo>>
{
    static LocationInfo Interpolate(const LocationInfo& a, const LocationInfo& b, float u)
    {
        LocationInfo out = a;
        LerpLocationInfo(out, b, u);
        return out;
    }
    static LocationInfo Spline(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                               const LocationInfo& p3, float u)
    {
        return SplineLocationInfo(p0, p1, p2, p3, u);
    }
    static LocationInfo SplineDerivative(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                         const LocationInfo& p3, float u)
    {
        return SplineLocationInfoDerivative(p0, p1, p2, p3, u);
    }
    static LocationInfo KnotRate(const LocationInfo&, const LocationInfo&, float recip)
    {
        return ScaledLocationInfo(LocationInfo(), recip);
    }
};
