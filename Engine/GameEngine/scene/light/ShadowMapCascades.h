#pragma once

// The geometry of key-light and rig shadows: how many cascades a shadow quality takes and how they
// are split over the shadow range, where the light's shadow camera stands, and the orthographic fit
// of a shadow camera to a slice of the view (the view's frustum corners between two distances,
// clipped against the scene's bounds along the light). Pure functions apart from the cameras they
// set up; main thread, as the cameras are.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

class Camera;
class LinearHeap;
struct CameraViewValues;

inline constexpr int32_t kMaxShadowCascades = 4;
// Shadows of the CPU cascades (and the deferred key-light shadow) reach no further than this.
inline constexpr float kCpuCascadeFarLimit = 40.0f;
// A cascade reaches a little into the next one so that their edges overlap.
inline constexpr float kCascadeOverlap = 1.005f;
// A key light's "EnvLight - Shadow Depth Bias" is given in hundredths.
inline constexpr float kKeyLightBiasScale = 0.01f;
// The light's shadow camera stands this share of the scene's diagonal back from its centre.
inline constexpr float kShadowLightDistanceFactor = 0.7f;

// The cascades of a shadow quality: 2, 3 or 4 (none for other qualities) and the blend between the
// logarithmic and the linear split (0.3, 0.4, 0.6; 1.0 for other qualities).
struct ShadowCascadeLayout
{
    int32_t mCount = 0;
    float mLambda = 1.0f;
};
ShadowCascadeLayout GetShadowCascadeLayout(int32_t shadowQuality);

// The depth range a key light's shadow covers in a view: the view's near and far distance, the far
// one limited to kCpuCascadeFarLimit when asked; a shadow start above 0 raises the near distance
// (kept 0.01 below the far one), a shadow end above 0 lowers the far distance (kept 0.01 above the
// near one). False (range untouched) when the view's distances give no range: a near distance not
// above 0, a far one not above the near one, or one that is no finite number.
struct ShadowRange
{
    float mNear = 0.0f;
    float mFar = 0.0f;
};
bool ComputeKeyLightShadowRange(ShadowRange& out, float viewNear, float viewFar, float shadowStart, float shadowEnd,
                                bool bLimitFar);

// Split i of the practical split scheme: lambda x near x (far / near)^t + linearWeight x (near +
// (far - near) x t), with t = i x 0.25 whatever the cascade count. linearWeight is 1 - lambda; the
// deferred key-light shadow passes its own rounding of it.
float ComputeCascadeSplit(const ShadowRange& range, float lambda, float linearWeight, int32_t i);

// Where each of `count` cascades starts and ends: cascade 0 starts at near, cascade i at split i;
// cascade i - 1 ends at split i x kCascadeOverlap, the last at far. Entries from count on are left
// as they are.
void ComputeCascadeDistances(float (&starts)[kMaxShadowCascades], float (&ends)[kMaxShadowCascades],
                             const ShadowRange& range, int32_t count, float lambda, float linearWeight);

// centre - kShadowLightDistanceFactor x diagonal x direction, centre and diagonal those of the box.
Vector3 PlaceShadowLight(const Vector3& sceneMin, const Vector3& sceneMax, const Vector3& direction);

// The eight corners of the view's frustum between two distances, in world space, in the order of
// the camera's frustum corners (near: (-x,-y) (-x,+y) (+x,+y) (+x,-y), then the same far).
void GetViewFrustumCornersBetween(const CameraViewValues& view, float start, float end, Vector3 (&out)[8]);

// An orthographic box in a shadow camera's space.
struct ShadowOrthoBox
{
    float mLeft = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;
    float mTop = 0.0f;
    float mNear = 0.0f;
    float mFar = 0.0f;
};

// The fit without a camera: the rectangle (x, y) of the corners in the light's view space, and the
// depth range (negated z) of what is left of the scene box's twelve triangles clipped to that
// rectangle. False when nothing is left, or the input is no finite number.
bool FitShadowOrthoBox(ShadowOrthoBox& out, const Matrix4& lightView, const Vector3 (&corners)[8],
                       const Vector3& sceneMin, const Vector3& sceneMax);

// The whole scene box in the light's view space: its x and y ranges, and its depth range (negated
// z) from the corner nearest the light to the farthest, as the key light's GPU cascade programs fit
// their whole-range projection. False when the input is no finite number.
bool FitSceneBoxShadowOrthoBox(ShadowOrthoBox& out, const Matrix4& lightView, const Vector3& sceneMin,
                               const Vector3& sceneMax);

// Places the camera at the position looking at the target and sets its orthographic projection to
// the fit of the frustum corners against the scene box. False (projection untouched) when nothing
// is left.
bool FitShadowCameraOrtho(Camera& camera, const Vector3 (&corners)[8], const Vector3& position, const Vector3& target,
                          const Vector3& sceneMin, const Vector3& sceneMax);

// A camera on the heap fitted to the view between two distances, its depth range also held to the
// depths of that slice's corners; null when nothing is left or the heap has no room. The camera
// lives as long as the heap's frame and is never destroyed: it binds to no agent and hands out no
// weak pointer.
Camera* CreateCascadeShadowCamera(LinearHeap& heap, const CameraViewValues& view, const Vector3& position,
                                  const Vector3& target, const Vector3& sceneMin, const Vector3& sceneMax, float start,
                                  float end);

// The camera's orthographic projection and clip distances from the box.
void SetShadowOrtho(Camera& camera, const ShadowOrthoBox& box);

// A bare camera on the frame heap (see above); null without room.
Camera* NewFrameShadowCamera(LinearHeap& heap);
