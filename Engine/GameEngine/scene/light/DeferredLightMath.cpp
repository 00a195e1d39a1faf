#include "scene/light/DeferredLightMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "render/LightProjection.h"
#include "scene/light/ShadowGrid.h"

namespace
{
// Stencil comparison and operation codes of the state block.
constexpr uint32_t kCompareEqual = 2;
constexpr uint32_t kCompareLessEqual = 3;
constexpr uint32_t kCompareNotEqual = 5;
constexpr uint32_t kCompareGreaterEqual = 6;
constexpr uint32_t kStencilKeep = 0;
constexpr uint32_t kStencilZero = 1;
constexpr uint32_t kStencilReplace = 2;
constexpr uint32_t kShadowStencilBit = 0x80;
constexpr int32_t kLightGroupStencilBits = 6;

// An up axis that is not along the direction.
Vector3 UpFor(const Vector3& direction)
{
    const float length = direction.Length();
    return length > 0.0f && std::fabs(direction.y) > 0.99f * length ? Vector3(1.0f, 0.0f, 0.0f)
                                                                    : Vector3(0.0f, 1.0f, 0.0f);
}

// Snaps only x and y: the depth range is the caster's (or the box's) own.
void SnapXY(Vector3& lo, Vector3& hi, int32_t mapSize)
{
    Vector3 snapLo(lo.x, lo.y, 0.0f);
    Vector3 snapHi(hi.x, hi.y, 0.0f);
    SnapBoundsToGrid(snapLo, snapHi, static_cast<uint32_t>(std::max(mapSize - 2 * kDeferredShadowMapBorder, 1)));
    lo.x = snapLo.x;
    lo.y = snapLo.y;
    hi.x = snapHi.x;
    hi.y = snapHi.y;
}

void Extent(const Vector3* points, int32_t count, const Matrix4& view, Vector3& lo, Vector3& hi)
{
    lo = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3 p = points[i] * view;
        lo = Vector3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = Vector3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
}

bool PlaceCamera(const Vector3& eye, const Vector3& target, DeferredLightCamera& out)
{
    const Vector3 forward = target - eye;
    const float length = forward.Length();
    if (!(length > 0.0f) || !std::isfinite(length) || !IsFinite(eye))
        return false;
    out.mView.LookAt(eye, target, UpFor(forward));
    out.mPosition = eye;
    out.mForward = forward * (1.0f / length);
    return true;
}
} // namespace

bool IsUsableDepthRange(float nearDistance, float farDistance)
{
    return std::isfinite(nearDistance) && std::isfinite(farDistance) && nearDistance > 0.0f &&
           farDistance > nearDistance;
}

bool ComputeCascadeSplits(float nearDistance, float farDistance, int32_t count,
                          float (&starts)[kDeferredMaxCascades + 1], float (&ends)[kDeferredMaxCascades])
{
    if (!IsUsableDepthRange(nearDistance, farDistance) || count < 1 || count > kDeferredMaxCascades)
        return false;
    const float n = nearDistance;
    const float f = farDistance;
    starts[0] = n;
    for (int32_t i = 1; i < count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        starts[i] = (1.0f - kDeferredCascadeSplitBlend) * (n + (f - n) * t) +
                    kDeferredCascadeSplitBlend * n * std::pow(f / n, t);
        ends[i - 1] = starts[i] * kDeferredCascadeEndOverlap;
    }
    ends[count - 1] = f;
    starts[count] = f;
    return true;
}

float ScaledShadowBias(float bias, float nearClip, float farClip)
{
    const float range = farClip - nearClip;
    if (!(range > 0.0f) || !std::isfinite(range))
        return 0.0f;
    return std::fmax(bias / range, 0.0f);
}

bool FitCasterLightCamera(const Vector3& center, const Vector3 (&corners)[8], const Vector3& direction, int32_t mapSize,
                          bool exactDepthRange, DeferredLightCamera& out)
{
    const float distance = kDeferredLightEyeFraction * (corners[7] - corners[0]).Length();
    const float directionLength = direction.Length();
    if (!(distance > 0.0f) || !(directionLength > 0.0f) || !std::isfinite(distance))
        return false;
    if (!PlaceCamera(center - direction * (distance / directionLength), center, out))
        return false;
    Vector3 lo;
    Vector3 hi;
    Extent(corners, 8, out.mView, lo, hi);
    SnapXY(lo, hi, mapSize);
    float nearClip = -hi.z;
    float farClip = -lo.z;
    if (!exactDepthRange && farClip - nearClip < kDeferredMinCasterDepthRange)
        farClip = nearClip + kDeferredMinCasterDepthRange;
    out.mProjection.OrthographicRH(lo.x, hi.x, lo.y, hi.y, nearClip, farClip);
    out.mNearClip = nearClip;
    out.mFarClip = farClip;
    return std::isfinite(nearClip) && std::isfinite(farClip) && farClip > nearClip;
}

bool FitCascadeLightCamera(const Vector3 (&sliceCorners)[8], const Vector3& eye, const Vector3& boxMin,
                           const Vector3& boxMax, int32_t mapSize, DeferredLightCamera& out)
{
    if (!PlaceCamera(eye, (boxMin + boxMax) * 0.5f, out))
        return false;
    Vector3 lo;
    Vector3 hi;
    Extent(sliceCorners, 8, out.mView, lo, hi);
    SnapXY(lo, hi, mapSize);
    // Corner i takes bit 2, 1, 0 for the box's x, y and z.
    Vector3 boxCorners[8];
    for (int32_t i = 0; i < 8; ++i)
    {
        const Vector3 corner((i & 4) != 0 ? boxMax.x : boxMin.x, (i & 2) != 0 ? boxMax.y : boxMin.y,
                             (i & 1) != 0 ? boxMax.z : boxMin.z);
        boxCorners[i] = corner * out.mView;
    }
    float nearClip = 0.0f;
    float farClip = 0.0f;
    if (!ComputeBoxDepthRange(nearClip, farClip, lo, hi, boxCorners))
        return false;
    out.mProjection.OrthographicRH(lo.x, hi.x, lo.y, hi.y, nearClip, farClip);
    out.mNearClip = nearClip;
    out.mFarClip = farClip;
    return std::isfinite(nearClip) && std::isfinite(farClip) && farClip > nearClip;
}

Vector3 PointShadowDirection(const Vector3& lightPosition, const Vector3& casterCenter)
{
    const Vector3 difference = casterCenter - lightPosition;
    const float square = difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
    const float length = square < 1e-20f ? 1.0f : std::sqrt(square);
    return difference * (1.0f / length);
}

float ProjectViewDistance(const Matrix4& p, float distance)
{
    const float w = -distance * p.m[2][3] + p.m[3][3];
    return w != 0.0f ? (-distance * p.m[2][2] + p.m[3][2]) / w : 0.0f;
}

uint32_t WriteCellQuads(const ShadowGridResult& result, float nearDistance, float farDistance,
                        const Matrix4& projection, DeferredCellVertex* vertices, uint32_t capacity)
{
    if (!result.IsReady() || vertices == nullptr)
        return 0;
    const float columns = static_cast<float>(result.mWidth);
    const float rows = static_cast<float>(result.mHeight);
    uint32_t quads = 0;
    for (uint32_t i = 0; i < result.mHeight; ++i)
        for (uint32_t j = 0; j < result.mWidth; ++j)
        {
            const ShadowGridResultCell& cell = result.GetCell(j, i);
            if (!(farDistance >= cell.mMinDepth && nearDistance <= cell.mMaxDepth))
                continue;
            if ((quads + 1) * 4 > capacity)
                return quads;
            const float depth = ProjectViewDistance(projection, std::fmax(cell.mMinDepth, nearDistance));
            const float xs[4] = {cell.mMinX, cell.mMinX, cell.mMaxX, cell.mMaxX};
            const float ys[4] = {cell.mMinY, cell.mMaxY, cell.mMaxY, cell.mMinY};
            for (int32_t k = 0; k < 4; ++k)
            {
                DeferredCellVertex& v = vertices[quads * 4 + static_cast<uint32_t>(k)];
                const float u = (static_cast<float>(j) + xs[k]) / columns;
                const float up = (static_cast<float>(i) + ys[k]) / rows;
                v.mX = -1.0f + 2.0f * u;
                v.mY = -1.0f + 2.0f * up;
                v.mDepth = depth;
                v.mU = u;
                v.mV = 1.0f - up;
            }
            ++quads;
        }
    return quads;
}

QXRenderStateBlock MakeDeferredApplyState()
{
    QXRenderStateBlock state = kDefaultRenderStateBlock;
    QXRenderStateBlock::SetField(state, eRSField_Stencil, 1);
    QXRenderStateBlock::SetField(state, eRSField_StencilFunc, kCompareNotEqual);
    QXRenderStateBlock::SetField(state, eRSField_StencilReadMask, kShadowStencilBit);
    QXRenderStateBlock::SetField(state, eRSField_StencilRef, 0);
    QXRenderStateBlock::SetField(state, eRSField_StencilWriteMask, 0);
    QXRenderStateBlock::SetField(state, eRSField_StencilPassOp, kStencilKeep);
    QXRenderStateBlock::SetField(state, eRSField_StencilFailOp, kStencilKeep);
    QXRenderStateBlock::SetField(state, eRSField_StencilDepthFailOp, kStencilKeep);
    QXRenderStateBlock::SetField(state, eRSField_DepthTest, 1);
    QXRenderStateBlock::SetField(state, eRSField_DepthFunc, kCompareLessEqual);
    QXRenderStateBlock::SetField(state, eRSField_CullMode, 0);
    return state;
}

QXRenderStateBlock MakeDeferredStencilClearState()
{
    QXRenderStateBlock state = kDefaultRenderStateBlock;
    QXRenderStateBlock::SetField(state, eRSField_Stencil, 1);
    QXRenderStateBlock::SetField(state, eRSField_StencilWriteMask, kShadowStencilBit);
    QXRenderStateBlock::SetField(state, eRSField_StencilPassOp, kStencilZero);
    QXRenderStateBlock::SetField(state, eRSField_DepthTest, 1);
    QXRenderStateBlock::SetField(state, eRSField_DepthFunc, kCompareLessEqual);
    QXRenderStateBlock::SetField(state, eRSField_ColorWriteMask, 0);
    return state;
}

QXRenderStateBlock MakeLightGroupMarkBase(bool fadeDepth)
{
    QXRenderStateBlock state = kDefaultRenderStateBlock;
    QXRenderStateBlock::SetField(state, eRSField_ColorWriteMask, 0);
    QXRenderStateBlock::SetField(state, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(state, eRSField_Stencil, 1);
    QXRenderStateBlock::SetField(state, eRSField_StencilPassOp, kStencilReplace);
    QXRenderStateBlock::SetField(state, eRSField_StencilWriteMask, kShadowStencilBit);
    if (fadeDepth)
    {
        QXRenderStateBlock::SetField(state, eRSField_DepthTest, 1);
        QXRenderStateBlock::SetField(state, eRSField_DepthFunc, kCompareGreaterEqual);
    }
    return state;
}

int32_t BuildLightGroupMarkStates(const QXRenderStateBlock& base, const bool* groupHasLight, int32_t groupCount,
                                  int32_t stencilBitGroups, QXRenderStateBlock* out, int32_t capacity)
{
    if (groupHasLight == nullptr || out == nullptr || groupCount <= 0)
        return 0;
    const int32_t g = std::clamp(std::min(stencilBitGroups, groupCount), 0, kLightGroupStencilBits);
    int32_t count = 0;
    uint32_t mask = 0;
    for (int32_t k = 0; k < g; ++k)
        if (groupHasLight[k])
            mask |= 1u << k;
    if (mask != 0 && count < capacity)
    {
        QXRenderStateBlock state = base;
        QXRenderStateBlock::SetField(state, eRSField_StencilFunc, kCompareNotEqual);
        QXRenderStateBlock::SetField(state, eRSField_StencilRef, kShadowStencilBit);
        QXRenderStateBlock::SetField(state, eRSField_StencilReadMask, mask);
        QXRenderStateBlock::SetField(state, eRSField_StencilPassOp, kStencilReplace);
        QXRenderStateBlock::SetField(state, eRSField_StencilFailOp, kStencilZero);
        QXRenderStateBlock::SetField(state, eRSField_StencilDepthFailOp, kStencilZero);
        out[count++] = state;
    }
    const uint32_t numberBits = ((1u << kLightGroupStencilBits) - 1u) & ~((1u << g) - 1u);
    for (int32_t k = g; k < groupCount && count < capacity; ++k)
    {
        if (!groupHasLight[k])
            continue;
        const uint32_t number = static_cast<uint32_t>(k - g + 1) << g;
        if ((number & ~numberBits) != 0)
            continue;
        QXRenderStateBlock state = base;
        const uint32_t failOp = count == 0 ? kStencilZero : kStencilKeep;
        QXRenderStateBlock::SetField(state, eRSField_StencilFunc, kCompareEqual);
        QXRenderStateBlock::SetField(state, eRSField_StencilRef, number | kShadowStencilBit);
        QXRenderStateBlock::SetField(state, eRSField_StencilReadMask, numberBits);
        QXRenderStateBlock::SetField(state, eRSField_StencilPassOp, kStencilReplace);
        QXRenderStateBlock::SetField(state, eRSField_StencilFailOp, failOp);
        QXRenderStateBlock::SetField(state, eRSField_StencilDepthFailOp, failOp);
        out[count++] = state;
    }
    return count;
}

uint32_t GoboColorWriteMask(int32_t alphaMode)
{
    return alphaMode != 0 && alphaMode != 3 ? 7u : 15u;
}

float GoboAlphaFactor(int32_t alphaMode)
{
    return alphaMode == 6 || alphaMode == 13 || alphaMode == 14 ? 1.0f : 0.0f;
}

int32_t GoboSortLayer(int32_t alphaMode)
{
    if (alphaMode == 1 || (alphaMode >= 5 && alphaMode <= 9))
        return 2;
    if (alphaMode >= 2 && alphaMode <= 14)
        return 1;
    return 0;
}

int32_t GoboMapSize(int32_t textureWidth)
{
    return textureWidth > 0 ? textureWidth : 1;
}
