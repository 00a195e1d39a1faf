#pragma once

// The arithmetic of a view's deferred lights, kept apart from the frame records so that each rule
// can be checked on plain values: the cascade splits of a directional scene-shadow light, the
// scaled depth bias, the light cameras fitted to one caster or to one cascade slice, the cell quads
// of an apply draw, the render states of the apply, stencil-clear and light-group mark draws, and
// the values a projected-colour light takes from its alpha mode. No state, any thread.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "render/states/RenderStateBlock.h"

class ShadowGridResult;

inline constexpr int32_t kDeferredGridColumns = 20;
inline constexpr int32_t kDeferredGridRows = 10;
inline constexpr int32_t kDeferredAtlasPageSize = 1024;
inline constexpr int32_t kDeferredShadowMapBorder = 1;
inline constexpr int32_t kDeferredMaxCascades = 10;
inline constexpr float kDeferredMinCasterDepthRange = 5.0f;
inline constexpr float kDeferredCascadeSplitBlend = 0.4f;
inline constexpr float kDeferredCascadeEndOverlap = 1.005f;
inline constexpr float kDeferredLightEyeFraction = 0.7f;
inline constexpr float kDeferredDirectIntensityFactor = 0.5f;
inline constexpr float kDeferredGoboNear = 1.0f;
inline constexpr float kDeferredGoboFar = 300.0f;

// The starts s[0..count] and ends e[0..count-1] of `count` cascades between the view's near
// distance and `farDistance`: each start blends the even split with the logarithmic one, each end
// overlaps the next start a little and the last ends at the far distance. False, nothing written,
// when near is not above 0, far is not above near (the logarithmic split and the bias would divide
// by zero), either is not finite, or the count lies outside 1..10.
bool ComputeCascadeSplits(float nearDistance, float farDistance, int32_t count,
                          float (&starts)[kDeferredMaxCascades + 1], float (&ends)[kDeferredMaxCascades]);

// max(bias / (far - near), 0); 0 for a range that is not positive or a bias that is not a number.
float ScaledShadowBias(float bias, float nearClip, float farClip);

// Whether a view distance range can take a deferred light: near above 0 and far above near.
bool IsUsableDepthRange(float nearDistance, float farDistance);

// A light camera: what a shadow-map view is drawn with and the shadow matrix is made from.
struct DeferredLightCamera
{
    Matrix4 mView;
    Matrix4 mProjection;
    Vector3 mPosition;
    Vector3 mForward;
    float mNearClip = 0.0f;
    float mFarClip = 0.0f;
};

// The camera of one caster (its bounds centre and eight corners) for a light shining along
// `direction`: placed back from the centre by 0.7 of the distance between the first and the last
// corner, its orthographic box the corners' extent snapped to texels of a map of (size - 2) texels,
// its depth range at least 5 unless `exactDepthRange`. False for a caster of no extent, a range
// of no depth (a flat caster asked for its own range) or a
// direction of no length.
bool FitCasterLightCamera(const Vector3& center, const Vector3 (&corners)[8], const Vector3& direction, int32_t mapSize,
                          bool exactDepthRange, DeferredLightCamera& out);

// The camera of one cascade: placed at `eye`, looking at the casters' box centre, its x and y
// bounds those of the view frustum slice (eight world corners) snapped to texels, its depth range
// that of the casters' box clipped to those bounds. False when no part of the box lies inside
// (the cascade is rejected) or the camera cannot be placed.
bool FitCascadeLightCamera(const Vector3 (&sliceCorners)[8], const Vector3& eye, const Vector3& boxMin,
                           const Vector3& boxMax, int32_t mapSize, DeferredLightCamera& out);

// The unit vector from a point light to a caster centre; the difference itself when its square
// length is below 1e-20.
Vector3 PointShadowDirection(const Vector3& lightPosition, const Vector3& casterCenter);

// The projected depth of a view distance under a right-handed projection (the view looks down -z).
float ProjectViewDistance(const Matrix4& projection, float distance);

// One vertex of an apply draw's cell quads: clip x, clip y, depth, u, v.
struct DeferredCellVertex
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mDepth = 0.0f;
    float mU = 0.0f;
    float mV = 0.0f;
};
static_assert(sizeof(DeferredCellVertex) == 20, "the apply draw's vertex format is five floats");

// Writes four vertices per cell of the result whose depth range meets [near, far], row by row from
// the bottom, each cell's corners in the order (x0, y0), (x0, y1), (x1, y1), (x1, y0), all at the
// projected depth of max(cell minimum, near). Writes at most `capacity` vertices; the number of
// quads written.
uint32_t WriteCellQuads(const ShadowGridResult& result, float nearDistance, float farDistance,
                        const Matrix4& projection, DeferredCellVertex* vertices, uint32_t capacity);

// The apply draw's state: stencil test not-equal on bit 7 (reference 0, nothing written), depth
// test less-equal, no culling.
QXRenderStateBlock MakeDeferredApplyState();
// The state that clears stencil bit 7 after an entry's apply draw.
QXRenderStateBlock MakeDeferredStencilClearState();
// The base of a light's mark draws: no colour or depth writes, stencil on, pass replace, write
// mask 0x80; with a fade depth also depth test greater-equal.
QXRenderStateBlock MakeLightGroupMarkBase(bool fadeDepth);

// The mark draws of one light: `groupHasLight[k]` tells whether group k (scene order) holds the
// light, and the first min(stencilBitGroups, groupCount) groups own one stencil bit each. Writes
// the state of each full-screen draw into `out` (at most `capacity`), returns their count: one draw
// for the union of the light's one-bit groups, then one per further group holding the light, whose
// number must fit in the bits left (a group whose number does not fit marks nothing, rather than
// another group's pixels).
int32_t BuildLightGroupMarkStates(const QXRenderStateBlock& base, const bool* groupHasLight, int32_t groupCount,
                                  int32_t stencilBitGroups, QXRenderStateBlock* out, int32_t capacity);

// What a projected-colour light takes from its "Light Spot Alpha Mode".
uint32_t GoboColorWriteMask(int32_t alphaMode);
float GoboAlphaFactor(int32_t alphaMode);
int32_t GoboSortLayer(int32_t alphaMode);
// A projected texture's map size: its width, 1 for a width of 0 (or less).
int32_t GoboMapSize(int32_t textureWidth);
