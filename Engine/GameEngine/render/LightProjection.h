#pragma once

// Projection helpers of the light and shadow passes: shadow texture matrices with their texel
// border, the four faces of tetrahedral point-light shadows (their cameras, atlas rectangles, clip
// planes and texture matrices), the depth range of a box inside a light's rectangle, snapping of
// shadow bounds to a texel grid, the record a light volume is drawn from, and two 2D transforms.
// Everything works on row-major matrices with row vectors (p' = p * M). Only the tetrahedral table
// is state: it is filled once at render start and read afterwards.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

struct NormalizedViewport;

// The two whole fields of view of a tetrahedral face, in degrees.
inline constexpr float kTetraFaceWideFovDegrees = 145.97844f;
inline constexpr float kTetraFaceNarrowFovDegrees = 128.05035f;
// The pitch of every face, in radians.
inline constexpr float kTetraFacePitch = 0.4776583f;

// Renderer switches of the tetrahedral shadows, both on unless a caller turns them off.
struct TetraShadowSwitches
{
    bool mbPackedLayout = true; // faces packed two by two in the atlas (else one quadrant each)
    bool mbFaceClipPlanes = true;
};
TetraShadowSwitches& GetTetraShadowSwitches();

// The input a light volume is drawn from.
struct LightConeInput
{
    Color mColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    float mExtra[2] = {0.0f, 0.0f};
    Vector4 mPosition;
    Vector4 mDirection;
    uint32_t mValueA = 0;
    uint32_t mValueB = 0;
    uint64_t mValueC = 0;
    uint64_t mValueD = 0;
    uint32_t mSides = 0; // sides of the polygon the cone is approximated by
    float mAngle = 0.0f; // full cone angle, radians
    float mValueE = 0.0f;
};

struct LightConeRecord
{
    Vector4 mPosition;
    Vector4 mDirection;
    Color mColor;
    float mExtra[2] = {0.0f, 0.0f};
    uint32_t mValueA = 0;
    float mSideFactor = 1.0f; // 1 / cos(pi / sides): the polygon's circumscribed radius
    float mSinHalfAngle = 0.0f;
    float mCosHalfAngle = 1.0f;
    float mValueE = 0.0f;
    uint64_t mValueC = 0;
    uint64_t mValueD = 0;
    uint32_t mValueB = 0;
};

// What a camera of a tetrahedral face is set to: clip distances, vertical field of view, aspect,
// the camera's FOV value (the vertical angle times 800 / 600) and its world matrix.
struct TetraFaceCamera
{
    float mNearClip = 1.0f;
    float mFarClip = 100.0f;
    float mVerticalFovDegrees = kTetraFaceNarrowFovDegrees;
    float mAspect = 1.0f;
    float mFOV = 0.0f;
    Matrix4 mWorld;
};

// The rotation of yaw a, pitch b and roll c.
void MatrixFromEuler(Matrix4& out, float yaw, float pitch, float roll);

// out = M x (scale (0.5, -0.5, 1), offset (0.5, 0.5, -bias)); with reversed depth the z scale is -1
// and the z offset bias + 1. A border of `border` texels inside a tile of `atlasSize` texels scales
// and offsets the result further; a border of 0 applies none.
void MakeShadowTextureMatrix(Matrix4& out, const Matrix4& m, float depthBias, float atlasSize, float border);
// The same over a camera's view and projection matrices.
void SetupShadowProjectionEx(Matrix4& out, const Matrix4& view, const Matrix4& projection, float depthBias,
                             float atlasSize, float border);
void SetupShadowProjection(Matrix4& out, const Matrix4& view, const Matrix4& projection, float depthBias);

// The view matrix of a camera placed at `world` (translation row 3), looking along its +z with its
// +y up.
void ViewFromCameraWorld(Matrix4& out, const Matrix4& world);
// The perspective of a face camera (its vertical angle, aspect and clip distances).
void TetraFaceProjection(Matrix4& out, const TetraFaceCamera& camera);

// The camera of face 0-3 at `position`.
void SetupTetraFaceCamera(TetraFaceCamera& camera, uint32_t face, const Vector3& position, float farClip,
                          float nearClip);
// The face's rectangle in the shadow atlas: {width scale, height scale, x offset, y offset}.
Vector4 GetTetraFaceRect(uint32_t face);
// The face's three clip plane normals in its light space.
const Vector3 (&GetTetraFaceClipNormals(uint32_t face))[3];
// Fits `viewport` into the face's rectangle and, when face clip planes are on, sets three clip
// planes (normal, -dot(normal, position)) and their count.
void SetupTetraFaceViewParams(NormalizedViewport& viewport, Vector4 (&clipPlanes)[4], uint32_t& clipPlaneCount,
                              uint32_t face, const Vector3& position);

// Fills the twelve tetrahedral matrices: 0-3 the faces' texture-space view-projections, 4-7 their
// rotations with roll equal to yaw (packed layout), 8-11 without roll (quadrants).
void InitTetrahedralTables();
const Matrix4& GetTetrahedralMatrix(uint32_t index);

// The depth range (near = -zmax, far = -zmin) of the part of the box (eight light-space corners,
// corner i taking bit 2, 1, 0 for x, y, z) inside the x-y rectangle; false when nothing is inside.
bool ComputeBoxDepthRange(float& nearOut, float& farOut, const Vector3& rectMin, const Vector3& rectMax,
                          const Vector3 (&corners)[8]);

// Grows the box by half a cell of an n-cell grid per axis and snaps both corners down to multiples
// of the grown cell. An axis without extent (or a grid of no cells) is left as it is.
void SnapBoundsToGrid(Vector3& boundsMin, Vector3& boundsMax, uint32_t cells);

void SetupLightProjection(LightConeRecord& out, const LightConeInput& input);
void SetupDefaultLightProjection(LightConeRecord& out, const Vector4& position, const Vector4& direction);

// a x 0.5 x c / sqrt(b).
float ShadowFilterRadius(float a, float b, float c);

// The 2D affine transform of a texture transform record (17 floats: move, scale, scale origin,
// shear, shear origin, rotation, rotation origin, extra offset, extra scale) as
// (m00, m01, m10, m11, m30, m31).
void MakeTextureTransform2D(float out[6], const float record[17]);
// The transform that maps the unit square onto [min, max], scaled and offset.
void MakeRectTransform2D(float out[6], const float boundsMin[2], const float boundsMax[2], const float scale[2],
                         const float offset[2]);
