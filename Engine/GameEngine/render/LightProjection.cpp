#include "render/LightProjection.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/math/AngleConstants.h"
#include "render/RenderViewport.h"
#include "render/config/ReversedDepth.h"

namespace
{
constexpr float kLightPi = 3.14159265f;
// Just below a quarter turn: a cone's half angle never reaches it, so its cosine stays positive.
constexpr float kMaxHalfAngle = 1.5707954f;

Matrix4 sTetrahedralTable[12];

constexpr float kFaceYaw[4] = {0.0f, kLightPi, -kLightPi / 2.0f, kLightPi / 2.0f};
constexpr float kFacePitch[4] = {kTetraFacePitch, kTetraFacePitch, -kTetraFacePitch, -kTetraFacePitch};

constexpr Vector4 kPackedFaceRects[4] = {
    {1.0f, 0.5f, 0.0f, 0.5f}, {1.0f, 0.5f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f}};
constexpr Vector4 kQuadrantFaceRects[4] = {
    {0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};

constexpr Vector3 kFaceClipNormals[4][3] = {
    {{0.0f, -0.0347728f, 0.9993952f}, {-0.4751095f, -0.7066792f, 0.5242857f}, {0.4751095f, -0.7066792f, 0.5242857f}},
    {{0.0f, -0.0347728f, -0.9993952f}, {0.4751095f, -0.7066792f, -0.5242857f}, {-0.4751095f, -0.7066792f, -0.5242857f}},
    {{-0.5242857f, 0.7066792f, -0.4751095f}, {-0.5242857f, 0.7066792f, 0.4751095f}, {-0.9993952f, 0.0347728f, 0.0f}},
    {{0.5242857f, 0.7066792f, -0.4751095f}, {0.9993952f, 0.0347728f, 0.0f}, {0.5242857f, 0.7066792f, 0.4751095f}},
};

Vector3 TurnByRotation(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// A convex polygon being clipped: a triangle gains at most one vertex per plane.
struct ClipPolygon
{
    Vector3 mPoints[8];
    int mCount = 0;
};

// Keeps the part where sign x (coordinate axis - bound) <= 0; crossing edges are cut at the plane,
// the other coordinates interpolated linearly.
void ClipAgainst(ClipPolygon& polygon, int axis, float bound, float sign)
{
    ClipPolygon out;
    for (int i = 0; i < polygon.mCount; ++i)
    {
        const Vector3& a = polygon.mPoints[i];
        const Vector3& b = polygon.mPoints[(i + 1) % polygon.mCount];
        const float da = sign * ((&a.x)[axis] - bound);
        const float db = sign * ((&b.x)[axis] - bound);
        if (da <= 0.0f)
            out.mPoints[out.mCount++] = a;
        if ((da <= 0.0f) != (db <= 0.0f))
        {
            const float t = da / (da - db);
            Vector3 cut(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
            (&cut.x)[axis] = bound;
            out.mPoints[out.mCount++] = cut;
        }
    }
    polygon = out;
}

float SnapDown(float value, float cell)
{
    const float q = value / cell;
    if (!(q > -2147483648.0f && q < 2147483648.0f))
        return value; // outside the integer range: left unrounded
    return std::floor(q) * cell;
}
} // namespace

TetraShadowSwitches& GetTetraShadowSwitches()
{
    static TetraShadowSwitches sSwitches;
    return sSwitches;
}

void MatrixFromEuler(Matrix4& out, float yaw, float pitch, float roll)
{
    const float sa = std::sin(yaw), ca = std::cos(yaw);
    const float sb = std::sin(pitch), cb = std::cos(pitch);
    const float sc = std::sin(roll), cc = std::cos(roll);
    out.m[0][0] = sc * sb * sa + cc * ca;
    out.m[0][1] = sc * cb;
    out.m[0][2] = sc * sb * ca - cc * sa;
    out.m[0][3] = 0.0f;
    out.m[1][0] = cc * sb * sa - sc * ca;
    out.m[1][1] = cc * cb;
    out.m[1][2] = cc * sb * ca + sc * sa;
    out.m[1][3] = 0.0f;
    out.m[2][0] = sa * cb;
    out.m[2][1] = -sb;
    out.m[2][2] = ca * cb;
    out.m[2][3] = 0.0f;
    out.m[3][0] = 0.0f;
    out.m[3][1] = 0.0f;
    out.m[3][2] = 0.0f;
    out.m[3][3] = 1.0f;
}

void MakeShadowTextureMatrix(Matrix4& out, const Matrix4& m, float depthBias, float atlasSize, float border)
{
    Matrix4 bias;
    const bool reversed = IsReversedDepthInUse();
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[2][2] = reversed ? -1.0f : 1.0f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    bias.m[3][2] = reversed ? depthBias + 1.0f : -depthBias;
    Matrix4 result = m * bias;
    if (border != 0.0f)
    {
        Matrix4 inset;
        const float scale = (atlasSize - 2.0f * border) / atlasSize;
        inset.m[0][0] = scale;
        inset.m[1][1] = scale;
        inset.m[3][0] = border / atlasSize;
        inset.m[3][1] = border / atlasSize;
        result = result * inset;
    }
    out = result;
}

void SetupShadowProjectionEx(Matrix4& out, const Matrix4& view, const Matrix4& projection, float depthBias,
                             float atlasSize, float border)
{
    MakeShadowTextureMatrix(out, view * projection, depthBias, atlasSize, border);
}

void SetupShadowProjection(Matrix4& out, const Matrix4& view, const Matrix4& projection, float depthBias)
{
    SetupShadowProjectionEx(out, view, projection, depthBias, 0.0f, 0.0f);
}

void ViewFromCameraWorld(Matrix4& out, const Matrix4& world)
{
    const Vector3 eye(world.m[3][0], world.m[3][1], world.m[3][2]);
    const Vector3 forward = TurnByRotation(Vector3::Forward, world);
    const Vector3 up = TurnByRotation(Vector3::Up, world);
    out.LookAt(eye, eye + forward, up);
}

void TetraFaceProjection(Matrix4& out, const TetraFaceCamera& camera)
{
    out.Perspective(camera.mVerticalFovDegrees * AngleConstants::kDegreesToRadians, camera.mAspect, camera.mNearClip,
                    camera.mFarClip);
}

void SetupTetraFaceCamera(TetraFaceCamera& camera, uint32_t face, const Vector3& position, float farClip,
                          float nearClip)
{
    face &= 3u;
    const bool packed = GetTetraShadowSwitches().mbPackedLayout;
    camera.mNearClip = nearClip;
    camera.mFarClip = farClip;
    const float wideHalf = std::tan(kTetraFaceWideFovDegrees * 0.5f * AngleConstants::kDegreesToRadians);
    const float narrowHalf = std::tan(kTetraFaceNarrowFovDegrees * 0.5f * AngleConstants::kDegreesToRadians);
    if (packed && face >= 2)
    {
        camera.mVerticalFovDegrees = kTetraFaceWideFovDegrees;
        camera.mAspect = narrowHalf / wideHalf;
    }
    else
    {
        camera.mVerticalFovDegrees = kTetraFaceNarrowFovDegrees;
        camera.mAspect = wideHalf / narrowHalf;
    }
    camera.mFOV = camera.mVerticalFovDegrees * 800.0f / 600.0f;
    camera.mWorld = sTetrahedralTable[face + (packed ? 4u : 8u)];
    camera.mWorld.m[3][0] = position.x;
    camera.mWorld.m[3][1] = position.y;
    camera.mWorld.m[3][2] = position.z;
}

Vector4 GetTetraFaceRect(uint32_t face)
{
    return (GetTetraShadowSwitches().mbPackedLayout ? kPackedFaceRects : kQuadrantFaceRects)[face & 3u];
}

const Vector3 (&GetTetraFaceClipNormals(uint32_t face))[3]
{
    return kFaceClipNormals[face & 3u];
}

void SetupTetraFaceViewParams(NormalizedViewport& viewport, Vector4 (&clipPlanes)[4], uint32_t& clipPlaneCount,
                              uint32_t face, const Vector3& position)
{
    const Vector4 rect = GetTetraFaceRect(face);
    viewport.mX = viewport.mWidth * rect.z + viewport.mX;
    viewport.mWidth = viewport.mWidth * rect.x;
    viewport.mY = viewport.mHeight * rect.w + viewport.mY;
    viewport.mHeight = viewport.mHeight * rect.y;
    if (!GetTetraShadowSwitches().mbFaceClipPlanes)
        return;
    const Vector3(&normals)[3] = GetTetraFaceClipNormals(face);
    for (int j = 0; j < 3; ++j)
    {
        const Vector3& n = normals[j];
        clipPlanes[j] = Vector4(n.x, n.y, n.z, -(n.x * position.x + n.y * position.y + n.z * position.z));
    }
    clipPlaneCount = 3;
}

void InitTetrahedralTables()
{
    for (int i = 0; i < 4; ++i)
    {
        MatrixFromEuler(sTetrahedralTable[i + 4], kFaceYaw[i], kFacePitch[i], kFaceYaw[i]);
        MatrixFromEuler(sTetrahedralTable[i + 8], kFaceYaw[i], kFacePitch[i], 0.0f);
    }
    for (uint32_t i = 0; i < 4; ++i)
    {
        TetraFaceCamera camera;
        SetupTetraFaceCamera(camera, i, Vector3::Zero, 100.0f, 1.0f);
        Matrix4 view;
        Matrix4 projection;
        ViewFromCameraWorld(view, camera.mWorld);
        TetraFaceProjection(projection, camera);
        MakeShadowTextureMatrix(sTetrahedralTable[i], view * projection, 0.0f, 0.0f, 0.0f);
    }
}

const Matrix4& GetTetrahedralMatrix(uint32_t index)
{
    return sTetrahedralTable[index < 12u ? index : 0u];
}

bool ComputeBoxDepthRange(float& nearOut, float& farOut, const Vector3& rectMin, const Vector3& rectMax,
                          const Vector3 (&corners)[8])
{
    static constexpr int kTriangles[12][3] = {{0, 1, 2}, {1, 2, 3}, {4, 5, 6}, {5, 6, 7}, {0, 2, 4}, {2, 4, 6},
                                              {1, 3, 5}, {3, 5, 7}, {0, 1, 4}, {1, 4, 5}, {2, 3, 6}, {3, 6, 7}};
    float zMin = FLT_MAX;
    float zMax = -FLT_MAX;
    // A convex piece cut into triangles has the vertices of the piece (plus cuts inside it, whose
    // depths lie between those), so clipping the whole polygon widens the range just the same.
    for (const auto& triangle : kTriangles)
    {
        ClipPolygon polygon;
        for (int corner : triangle)
            polygon.mPoints[polygon.mCount++] = corners[corner];
        ClipAgainst(polygon, 0, rectMin.x, -1.0f);
        ClipAgainst(polygon, 0, rectMax.x, 1.0f);
        ClipAgainst(polygon, 1, rectMin.y, -1.0f);
        ClipAgainst(polygon, 1, rectMax.y, 1.0f);
        for (int i = 0; i < polygon.mCount; ++i)
        {
            zMin = std::fmin(zMin, polygon.mPoints[i].z);
            zMax = std::fmax(zMax, polygon.mPoints[i].z);
        }
    }
    nearOut = -zMax;
    farOut = -zMin;
    return zMin < zMax;
}

void SnapBoundsToGrid(Vector3& boundsMin, Vector3& boundsMax, uint32_t cells)
{
    if (cells == 0)
        return;
    const float n = static_cast<float>(cells);
    for (int axis = 0; axis < 3; ++axis)
    {
        float& lo = (&boundsMin.x)[axis];
        float& hi = (&boundsMax.x)[axis];
        if (!(hi - lo != 0.0f))
            continue; // no extent (or not a number): a zero cell would divide into NaN
        const float half = (hi - lo) * 0.5f / n;
        hi += half;
        lo -= half;
        const float cell = (hi - lo) / n;
        lo = SnapDown(lo, cell);
        hi = SnapDown(hi, cell);
    }
}

void SetupLightProjection(LightConeRecord& out, const LightConeInput& input)
{
    out.mPosition = input.mPosition;
    out.mDirection = input.mDirection;
    out.mColor = input.mColor;
    out.mExtra[0] = input.mExtra[0];
    out.mExtra[1] = input.mExtra[1];
    out.mValueA = input.mValueA;
    // Fewer than three sides make no polygon: the cone is drawn round.
    out.mSideFactor = input.mSides >= 3 ? 1.0f / std::cos(kLightPi / static_cast<float>(input.mSides)) : 1.0f;
    const float half = std::fmin(std::fmax(input.mAngle * 0.5f, 0.0f), kMaxHalfAngle);
    out.mSinHalfAngle = std::sin(half);
    out.mCosHalfAngle = std::cos(half);
    out.mValueE = input.mValueE;
    out.mValueC = input.mValueC;
    out.mValueD = input.mValueD;
    out.mValueB = input.mValueB;
}

void SetupDefaultLightProjection(LightConeRecord& out, const Vector4& position, const Vector4& direction)
{
    LightConeInput input;
    input.mColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    input.mPosition = position;
    input.mDirection = direction;
    SetupLightProjection(out, input);
}

float ShadowFilterRadius(float a, float b, float c)
{
    return a * 0.5f * c / std::sqrt(b);
}

namespace
{
// A 2D affine transform as a 3x3 row-vector matrix: rows (a, b), (c, d), (tx, ty).
struct Affine2D
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
};

Affine2D operator*(const Affine2D& l, const Affine2D& r)
{
    Affine2D o;
    o.a = l.a * r.a + l.b * r.c;
    o.b = l.a * r.b + l.b * r.d;
    o.c = l.c * r.a + l.d * r.c;
    o.d = l.c * r.b + l.d * r.d;
    o.tx = l.tx * r.a + l.ty * r.c + r.tx;
    o.ty = l.tx * r.b + l.ty * r.d + r.ty;
    return o;
}

Affine2D Translation(float x, float y)
{
    Affine2D t;
    t.tx = x;
    t.ty = y;
    return t;
}

Affine2D Scale(float x, float y)
{
    Affine2D s;
    s.a = x;
    s.d = y;
    return s;
}

Affine2D Rotation(float angle)
{
    Affine2D r;
    r.a = std::cos(angle);
    r.b = std::sin(angle);
    r.c = -r.b;
    r.d = r.a;
    return r;
}
} // namespace

void MakeTextureTransform2D(float out[6], const float record[17])
{
    const float* move = record;
    const float* scale = record + 2;
    const float* scaleOrigin = record + 4;
    const float* shear = record + 6;
    const float* shearOrigin = record + 8;
    const float angle = record[10];
    const float* rotateOrigin = record + 11;
    const float* extraOffset = record + 13;
    const float* extraScale = record + 15;
    Affine2D m = Translation(-scaleOrigin[0], -scaleOrigin[1]) * Scale(scale[0], scale[1]) *
                 Translation(scaleOrigin[0], scaleOrigin[1]) *
                 Translation(-shear[0] * shearOrigin[0], -shear[1] * shearOrigin[1]) *
                 Translation(-rotateOrigin[0], -rotateOrigin[1]) * Rotation(angle) *
                 Translation(rotateOrigin[0], rotateOrigin[1]);
    m.tx += move[0];
    m.ty += move[1];
    m = m * Scale(extraScale[0], extraScale[1]) * Translation(extraOffset[0], extraOffset[1]);
    out[0] = m.a;
    out[1] = m.b;
    out[2] = m.c;
    out[3] = m.d;
    out[4] = m.tx;
    out[5] = m.ty;
}

void MakeRectTransform2D(float out[6], const float boundsMin[2], const float boundsMax[2], const float scale[2],
                         const float offset[2])
{
    out[0] = (boundsMax[0] - boundsMin[0]) * scale[0];
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = (boundsMax[1] - boundsMin[1]) * scale[1];
    out[4] = boundsMin[0] * scale[0] + offset[0];
    out[5] = boundsMin[1] * scale[1] + offset[1];
}
