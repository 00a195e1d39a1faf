#pragma once

// How locations (an attachment and a local transform) blend and spline. By default they blend in
// world space: both locations are placed in the scene, their world transforms blended, and the
// result expressed again under the first location's attachment. The simplified rule, chosen by the
// preference "Use Simplified LocationInfo Blending", blends local transforms of the same attachment
// and switches whole locations at the middle otherwise; it does not spline.

#include "scene/agent/LocationInfo.h"

// The process-wide choice of the simplified rule (off until set; the preference's owner mirrors
// the key into it).
void SetSimplifiedLocationInfoBlending(bool simplified);
bool IsSimplifiedLocationInfoBlending();

// The location's world transform: its attachment node's global transform (brought up to date)
// composed with the local transform, or the local transform alone without an attachment node.
Transform GetLocationWorldTransform(const LocationInfo& location);

// Blends `location` toward `other` by t, in place; in world space the location keeps its agent and
// node.
void LerpLocationInfo(LocationInfo& location, const LocationInfo& other, float t);

// A copy with every rotation and translation component multiplied by s.
LocationInfo ScaledLocationInfo(const LocationInfo& location, float s);

// The spline segment from p1 to p2 at u: p1's attachment, placed where the transform spline of the
// four world transforms leads, relative to p1's attachment node. The default location in the
// simplified mode.
LocationInfo SplineLocationInfo(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                const LocationInfo& p3, float u);
// The rate of that segment per unit of u: p1's attachment with the translation rate of the world
// transform spline and, as for rotation tracks, the rotation covered from p1 toward p2 at u,
// normalised. The default location in the simplified mode.
LocationInfo SplineLocationInfoDerivative(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                          const LocationInfo& p3, float u);
