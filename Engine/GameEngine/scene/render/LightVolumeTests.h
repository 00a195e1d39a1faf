#pragma once

// Geometric tests on environment lights' frame data: which lights a view may show at a level of
// detail, their sort key, whether two lights may light the same place, their screen rectangles and
// depth extents for light clustering, and the cone tests behind them. Pure functions: none
// allocates, locks or fails, and any thread may call them (the clustering jobs do, on workers).
// The range and cone tests of one light are LightInstance::IsPointInRange and IsSphereInCone
// (SceneRenderRecords.h).

#include <cstdint>

#include "core/math/Vector3.h"

struct EnvLightData;
struct Matrix4;

// Whether the light shows at LOD level 0..2; static lights only when admitStatic.
bool IsLightActiveForLOD(const EnvLightData& light, int32_t lodLevel, bool admitStatic);
// Higher keys are brighter or more important lights; a light that is not static outranks every
// static one.
uint32_t MakeLightSortKey(const EnvLightData& light);

// Whether two lights may reach the same place: lights sharing a group, with a distance test only for
// spot lights.
bool LightsOverlap(const EnvLightData& a, const EnvLightData& b);
bool SpotLightsOverlap(const EnvLightData& a, const EnvLightData& b);

// The light's projected rectangle (x and y in clip space, starting from the empty (1, 1) .. (-1, -1))
// and its view depth extent (z of outMin and outMax). Points in front of the near plane are moved
// onto it before projection, so a light behind the camera still has bounds.
void PointLightScreenBounds(Vector3& outMin, Vector3& outMax, const EnvLightData& light, const Matrix4& view,
                            const Matrix4& projection, float nearDistance);
void SpotLightScreenBounds(Vector3& outMin, Vector3& outMax, const EnvLightData& light, const Matrix4& view,
                           const Matrix4& projection, float nearDistance);

// The area of the image of one face (z = 1) of the cube [-1, 1]^3 under the matrix.
float TransformedFaceArea(const Matrix4& matrix);

// Cone tests against the cone of apex, unit axis and c2 = cos^2 of the half-angle (the half facing
// the axis only). SegmentHitsCone is asked about segments whose ends lie outside the cone (the
// triangle test checks the vertices first): a segment running within the cone's angle answers false.
bool IsPointInCone(const Vector3& point, const Vector3& apex, const Vector3& axis, float cosSquared);
bool SegmentHitsCone(const Vector3& p0, const Vector3& p1, const Vector3& apex, const Vector3& axis, float cosSquared);
bool TriangleHitsCone(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& apex, const Vector3& axis,
                      float cosSquared);
