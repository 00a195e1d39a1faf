// The shadow grid: the grid view's frustum and tiles, receivers' depth ranges per cell, and the
// merging of shadow volumes into a shadow's result.

#include "scene/light/ShadowGrid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/geometry/Frustum.h"
#include "core/geometry/Sphere.h"
#include "core/jobs/JobCounter.h"
#include "core/math/Quaternion.h"
#include "core/memory/LinearHeap.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowClipping.h"

namespace
{
constexpr uint32_t kMaxTiles = 1024;
// The spot cone's length and width factors.
constexpr float kSpotLengthFactor = 1.0f;
constexpr float kSpotWidthFactor = 1.0f;

// v times the rotation part of m.
Vector3 GridRotate(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

Vector3 GridMin(const Vector3& a, const Vector3& b)
{
    return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3 GridMax(const Vector3& a, const Vector3& b)
{
    return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// How far a shadow travels from `origin` along `direction` before it leaves the frustum: over the
// planes the direction leaves through and the origin is inside of, the smallest distance to the
// plane. False when no plane gives one.
bool ExtrusionLength(const Vector4 (&planes)[6], const Vector3& origin, const Vector3& direction, float& length)
{
    bool found = false;
    for (const Vector4& plane : planes)
    {
        const float along = plane.x * direction.x + plane.y * direction.y + plane.z * direction.z;
        const float distance = PlaneValue(plane, origin);
        if (!(along < 0.0f) || !(distance >= 0.0f))
            continue;
        const float t = distance / -along;
        if (t >= 0.0f && (!found || t < length))
        {
            length = t;
            found = true;
        }
    }
    return found;
}

// The tile index of a coordinate, in tiles from the frustum's edge, kept in a range an int holds.
float TileCoordinate(float value, float low, float step)
{
    const float t = (value - low) / step;
    return std::min(std::max(t, -1.0f), static_cast<float>(kMaxTiles + 1));
}
} // namespace

// --- Grid view -----------------------------------------------------------------------------------

void TransformPlanes(Vector4 (&planes)[6], const Matrix4& toOldSpace)
{
    const Matrix4& m = toOldSpace;
    for (Vector4& p : planes)
    {
        const Vector4 old = p;
        p = Vector4(m.m[0][0] * old.x + m.m[0][1] * old.y + m.m[0][2] * old.z + m.m[0][3] * old.w,
                    m.m[1][0] * old.x + m.m[1][1] * old.y + m.m[1][2] * old.z + m.m[1][3] * old.w,
                    m.m[2][0] * old.x + m.m[2][1] * old.y + m.m[2][2] * old.z + m.m[2][3] * old.w,
                    m.m[3][0] * old.x + m.m[3][1] * old.y + m.m[3][2] * old.z + m.m[3][3] * old.w);
    }
}

bool ShadowGridView::Init(LinearHeap& heap, uint32_t tilesX, uint32_t tilesY, Camera& camera)
{
    const float nearClip = camera.GetNearClip();
    const float farClip = camera.GetFarClip();
    const float tanHalf = std::tan(camera.GetVerticalAngle() * 0.5f);
    const float aspect = camera.GetAspectRatio();
    if (!(nearClip > 0.0f) || !(farClip > nearClip) || !std::isfinite(farClip) || !(tanHalf > 0.0f) ||
        !std::isfinite(tanHalf) || !(aspect > 0.0f) || !std::isfinite(aspect))
        return false;
    if (tilesX == 0 || tilesY == 0 || tilesX > kMaxTiles || tilesY > kMaxTiles)
        return false;
    auto* tiles = static_cast<ShadowGridViewTile*>(
        heap.Alloc(static_cast<int32_t>(sizeof(ShadowGridViewTile) * tilesX * tilesY), alignof(ShadowGridViewTile)));
    if (tiles == nullptr)
        return false;

    mpHeap = &heap;
    mpCamera = &camera;
    // Depth grows away from the camera: the view with z negated, and the projection taking that
    // back, so that their product is still the camera's.
    Matrix4 flip;
    flip.FromScale(1.0f, 1.0f, -1.0f);
    mView = camera.GetViewMatrix() * flip;
    mView.Inverse(mInverseView);
    mProjection = flip * camera.GetProjectionMatrix();
    mViewProjection = mView * mProjection;
    const Vector4(&worldPlanes)[6] = camera.GetFrustumPlanes();
    for (int i = 0; i < 6; ++i)
        mFrustumPlanes[i] = worldPlanes[i];
    TransformPlanes(mFrustumPlanes, mInverseView);

    mNear = nearClip;
    mFar = farClip;
    mTanHalfFov = tanHalf;
    mAspect = aspect;
    mTilesX = tilesX;
    mTilesY = tilesY;
    float hw, hh;
    HalfExtentsAt(nearClip, hw, hh);
    mNearMin[0] = -hw, mNearMin[1] = -hh, mNearMax[0] = hw, mNearMax[1] = hh;
    mNearStep[0] = 2.0f * hw / static_cast<float>(tilesX), mNearStep[1] = 2.0f * hh / static_cast<float>(tilesY);
    HalfExtentsAt(farClip, hw, hh);
    mFarMin[0] = -hw, mFarMin[1] = -hh, mFarMax[0] = hw, mFarMax[1] = hh;
    mFarStep[0] = 2.0f * hw / static_cast<float>(tilesX), mFarStep[1] = 2.0f * hh / static_cast<float>(tilesY);

    // Side planes through the camera: x = k z at a tile edge, k the edge's x over the depth.
    const float kx = 2.0f * tanHalf * aspect / static_cast<float>(tilesX);
    const float ky = 2.0f * tanHalf / static_cast<float>(tilesY);
    const auto sidePlane = [](float sign, float k, bool alongX) {
        const float length = std::sqrt(1.0f + k * k);
        const float n = sign / length, nz = -sign * k / length;
        return alongX ? Vector4(n, 0.0f, nz, 0.0f) : Vector4(0.0f, n, nz, 0.0f);
    };
    for (uint32_t row = 0; row < tilesY; ++row)
    {
        const float bottom = -tanHalf + ky * static_cast<float>(row), top = bottom + ky;
        for (uint32_t column = 0; column < tilesX; ++column)
        {
            const float left = -tanHalf * aspect + kx * static_cast<float>(column), right = left + kx;
            ShadowGridViewTile* tile = ::new (&tiles[row * tilesX + column]) ShadowGridViewTile;
            tile->mPlanes[0] = sidePlane(1.0f, left, true);
            tile->mPlanes[1] = sidePlane(-1.0f, right, true);
            tile->mPlanes[2] = sidePlane(1.0f, bottom, false);
            tile->mPlanes[3] = sidePlane(-1.0f, top, false);
            const float cx = (left + right) * 0.5f, cy = (bottom + top) * 0.5f;
            tile->mNearCentre = Vector3(cx * nearClip, cy * nearClip, nearClip);
            tile->mFarCentre = Vector3(cx * farClip, cy * farClip, farClip);
        }
    }
    mpTiles = tiles;
    return true;
}

// --- Grid ----------------------------------------------------------------------------------------

bool ShadowGrid::Init(const ShadowGridView& view)
{
    if (!view.IsReady())
        return false;
    const uint32_t count = view.mTilesX * view.mTilesY;
    auto* cells = static_cast<ShadowGridCell*>(
        view.mpHeap->Alloc(static_cast<int32_t>(sizeof(ShadowGridCell) * count), alignof(ShadowGridCell)));
    if (cells == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        ::new (&cells[i]) ShadowGridCell;
    mpView = &view;
    mpCamera = view.mpCamera;
    mWidth = view.mTilesX;
    mHeight = view.mTilesY;
    mpCells = cells;
    return true;
}

bool ShadowGrid::TileRange(const Vector3& boxMin, const Vector3& boxMax, ShadowTileRange& range) const
{
    if (mpView == nullptr || !IsFinite(boxMin) || !IsFinite(boxMax))
        return false;
    const ShadowGridView& view = *mpView;
    if (boxMax.z < view.mNear || boxMin.z > view.mFar)
        return false;
    range.mNear = std::max(boxMin.z, view.mNear);
    range.mFar = std::min(boxMax.z, view.mFar);
    if (range.mNear > range.mFar)
        return false;

    float first[2] = {static_cast<float>(kMaxTiles + 1), static_cast<float>(kMaxTiles + 1)};
    float last[2] = {-1.0f, -1.0f};
    for (const float depth : {range.mNear, range.mFar})
    {
        float hw, hh;
        view.HalfExtentsAt(depth, hw, hh);
        const float step[2] = {2.0f * hw / static_cast<float>(mWidth), 2.0f * hh / static_cast<float>(mHeight)};
        const float low[2] = {-hw, -hh};
        const float lo[2] = {boxMin.x, boxMin.y}, hi[2] = {boxMax.x, boxMax.y};
        for (int axis = 0; axis < 2; ++axis)
        {
            first[axis] = std::min(first[axis], std::floor(TileCoordinate(lo[axis], low[axis], step[axis])));
            last[axis] = std::max(last[axis], std::ceil(TileCoordinate(hi[axis], low[axis], step[axis])));
        }
    }
    const float limit[2] = {static_cast<float>(mWidth - 1), static_cast<float>(mHeight - 1)};
    for (int axis = 0; axis < 2; ++axis)
    {
        first[axis] = std::max(first[axis], 0.0f);
        last[axis] = std::min(last[axis], limit[axis]);
        if (first[axis] > last[axis])
            return false;
    }
    range.mFirstColumn = static_cast<uint32_t>(first[0]);
    range.mFirstRow = static_cast<uint32_t>(first[1]);
    range.mLastColumn = static_cast<uint32_t>(last[0]);
    range.mLastRow = static_cast<uint32_t>(last[1]);
    return true;
}

void ShadowGrid::AddReceiver(const Sphere& sphere)
{
    if (!IsReady())
        return;
    const float radius = sphere.mRadius > 0.0f ? sphere.mRadius : 0.0f;
    const Vector3 centre = sphere.mCenter * mpView->mView;
    const Vector3 extent(radius, radius, radius);
    ShadowTileRange range;
    if (!TileRange(centre - extent, centre + extent, range))
        return;
    for (uint32_t row = range.mFirstRow; row <= range.mLastRow; ++row)
        for (uint32_t column = range.mFirstColumn; column <= range.mLastColumn; ++column)
        {
            ShadowGridCell& cell = mpCells[row * mWidth + column];
            cell.mMinDepth = std::min(cell.mMinDepth, range.mNear);
            cell.mMaxDepth = std::max(cell.mMaxDepth, range.mFar);
        }
}

void ShadowGrid::Finish()
{
    if (!IsReady())
        return;
    const float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
    for (uint32_t row = 0; row < mHeight; ++row)
        for (uint32_t column = 0; column < mWidth; ++column)
        {
            ShadowGridCell& cell = mpCells[row * mWidth + column];
            if (!cell.HasReceivers())
                continue;
            // Corner i: bit 2 right, then (bottom, min), (bottom, max), (top, max), (top, min).
            float x[2][2], y[2][2]; // [depth][low, high]
            const float depths[2] = {cell.mMinDepth, cell.mMaxDepth};
            for (int d = 0; d < 2; ++d)
            {
                float hw, hh;
                mpView->HalfExtentsAt(depths[d], hw, hh);
                x[d][0] = static_cast<float>(column) * 2.0f * hw / w - hw;
                x[d][1] = x[d][0] + 2.0f * hw / w;
                y[d][0] = static_cast<float>(row) * 2.0f * hh / h - hh;
                y[d][1] = y[d][0] + 2.0f * hh / h;
            }
            static constexpr int kYZ[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int i = 0; i < 8; ++i)
            {
                const int xi = i >> 2, yi = kYZ[i & 3][0], zi = kYZ[i & 3][1];
                cell.mCorners[i] = Vector3(x[zi][xi], y[zi][yi], depths[zi]);
            }
        }
}

// --- Result --------------------------------------------------------------------------------------

bool ShadowGridResult::Init(const ShadowGrid& grid, const Vector3& lightDirection)
{
    if (!grid.IsReady())
        return false;
    const uint32_t count = grid.mWidth * grid.mHeight;
    auto* cells = static_cast<ShadowGridResultCell*>(grid.mpView->mpHeap->Alloc(
        static_cast<int32_t>(sizeof(ShadowGridResultCell) * count), alignof(ShadowGridResultCell)));
    if (cells == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        ::new (&cells[i]) ShadowGridResultCell;
    mpGrid = &grid;
    mpCamera = grid.mpCamera;
    mWidth = grid.mWidth;
    mHeight = grid.mHeight;
    mLightDirection = SafeNormalize(GridRotate(lightDirection, grid.mpView->mView));
    mpCells = cells;
    return true;
}

void MeasureShadowTileCover(const ShadowGridView& view, uint32_t tilesX, uint32_t tilesY, uint32_t column, uint32_t row,
                            const Vector3& boundsMin, const Vector3& boundsMax, float (&cover)[4])
{
    const float w = static_cast<float>(tilesX), h = static_cast<float>(tilesY);
    float minX = 1.0f, minY = 1.0f, maxX = 0.0f, maxY = 0.0f;
    bool measured = false;
    for (const float depth : {boundsMin.z, boundsMax.z})
    {
        float hw, hh;
        view.HalfExtentsAt(depth, hw, hh);
        const float stepX = 2.0f * hw / w, stepY = 2.0f * hh / h;
        if (!(stepX > 0.0f) || !(stepY > 0.0f))
            continue;
        measured = true;
        const float left = static_cast<float>(column) * stepX - hw, bottom = static_cast<float>(row) * stepY - hh;
        minX = std::min(minX, (boundsMin.x - left) / stepX);
        maxX = std::max(maxX, (boundsMax.x - left) / stepX);
        minY = std::min(minY, (boundsMin.y - bottom) / stepY);
        maxY = std::max(maxY, (boundsMax.y - bottom) / stepY);
    }
    // Where the view has no width at either depth (at its eye) the tile cannot be measured: the
    // volume counts as covering all of it, never as an empty, inverted range.
    if (!measured)
    {
        minX = minY = 0.0f;
        maxX = maxY = 1.0f;
    }
    const auto unit = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
    cover[0] = unit(minX);
    cover[1] = unit(maxX);
    cover[2] = unit(minY);
    cover[3] = unit(maxY);
}

void ShadowGridResult::MergeIntoCell(uint32_t column, uint32_t row, const Vector3& boundsMin, const Vector3& boundsMax)
{
    float cover[4];
    MeasureShadowTileCover(*mpGrid->mpView, mWidth, mHeight, column, row, boundsMin, boundsMax, cover);
    ShadowGridResultCell& cell = mpCells[row * mWidth + column];
    cell.mMinX = std::min(cell.mMinX, cover[0]);
    cell.mMinY = std::min(cell.mMinY, cover[2]);
    cell.mMaxX = std::max(cell.mMaxX, cover[1]);
    cell.mMaxY = std::max(cell.mMaxY, cover[3]);
    cell.mMinDepth = std::min(cell.mMinDepth, boundsMin.z);
    cell.mMaxDepth = std::max(cell.mMaxDepth, boundsMax.z);
}

void ShadowGridResult::MergeVolume(const ShadowClipVolume& volume, const ShadowTileRange& range)
{
    mLock.Enter();
    for (uint32_t row = range.mFirstRow; row <= range.mLastRow; ++row)
        for (uint32_t column = range.mFirstColumn; column <= range.mLastColumn; ++column)
        {
            const ShadowGridCell& tile = mpGrid->GetCell(column, row);
            if (!tile.HasReceivers())
                continue;
            Vector3 low, high;
            if (ClipTileByVolume(volume, low, high, tile.mCorners))
                MergeIntoCell(column, row, low, high);
        }
    mLock.Leave();
}

void ShadowGridResult::AddSweptBox(const Vector3& center, const Vector3 (&corners)[8])
{
    if (!IsReady())
        return;
    const ShadowGridView& view = *mpGrid->mpView;
    const Vector3 origin = center * view.mView;
    float length = 0.0f;
    if (!ExtrusionLength(view.mFrustumPlanes, origin, mLightDirection, length))
        return;
    length += 2.0f * (center - corners[0]).Length();

    Vector3 box[8];
    Vector3 low = corners[0] * view.mView, high = low;
    const Vector3 sweep = mLightDirection * length;
    for (int i = 0; i < 8; ++i)
    {
        box[i] = corners[i] * view.mView;
        low = GridMin(GridMin(low, box[i]), box[i] + sweep);
        high = GridMax(GridMax(high, box[i]), box[i] + sweep);
    }
    ShadowTileRange range;
    if (!mpGrid->TileRange(low, high, range))
        return;
    ShadowClipVolume volume;
    BuildShadowVolumePlanes(volume, box, mLightDirection);
    MergeVolume(volume, range);
}

void ShadowGridResult::AddSpotCone(const Transform& light, float coneAngle)
{
    if (!IsReady())
        return;
    const ShadowGridView& view = *mpGrid->mpView;
    const Vector3 apex = light.mTrans * view.mView;
    float length = 0.0f;
    if (!ExtrusionLength(view.mFrustumPlanes, apex, mLightDirection, length))
        return;
    length *= kSpotLengthFactor;

    const float size = std::tan(ShadowSpotHalfAngle(coneAngle)) * length * kSpotWidthFactor;
    const Vector3 side = GridRotate(RotateVector(Vector3::XAxis, light.mRot), view.mView);
    const Vector3 up = GridRotate(RotateVector(Vector3::Up, light.mRot), view.mView);
    const Vector3 farCentre = apex + mLightDirection * length;
    const Vector3 ends[4] = {farCentre + side * size + up * size, farCentre - side * size + up * size,
                             farCentre - side * size - up * size, farCentre + side * size - up * size};

    Vector3 low = GridMin(apex, farCentre), high = GridMax(apex, farCentre);
    for (const Vector3& end : ends)
    {
        low = GridMin(low, end);
        high = GridMax(high, end);
        // Where the edge from the light leaves through a frustum plane.
        for (const Vector4& plane : view.mFrustumPlanes)
        {
            const float a = PlaneValue(plane, apex), b = PlaneValue(plane, end);
            if (a >= 0.0f && b < 0.0f)
            {
                const Vector3 exit = apex + (end - apex) * (a / (a - b));
                low = GridMin(low, exit);
                high = GridMax(high, exit);
            }
        }
    }
    ShadowTileRange range;
    if (!mpGrid->TileRange(low, high, range))
        return;

    Matrix4 lightToGrid;
    lightToGrid.FromRotationTranslation(light.mRot, light.mTrans);
    lightToGrid = lightToGrid * view.mView;
    ShadowClipVolume volume;
    BuildSpotVolumePlanes(volume, lightToGrid, coneAngle);
    MergeVolume(volume, range);
}

uint32_t ShadowGridResult::CountShadowedTiles(float nearDepth, float farDepth) const
{
    if (!IsReady())
        return 0;
    uint32_t count = 0;
    for (uint32_t i = 0; i < mWidth * mHeight; ++i)
        count += mpCells[i].mMinDepth <= farDepth && mpCells[i].mMaxDepth >= nearDepth ? 1u : 0u;
    return count;
}

// --- Jobs ----------------------------------------------------------------------------------------

void FitShadowViewDirectional(void* casterBounds)
{
    auto* record = static_cast<ShadowCasterBounds*>(casterBounds);
    if (record->mpResult != nullptr)
        record->mpResult->AddSweptBox(record->mCenter, record->mCorners);
    if (record->mpCounter != nullptr)
        record->mpCounter->End(true);
}

void FitShadowViewCascades(void* goboBounds)
{
    auto* record = static_cast<GoboLightBounds*>(goboBounds);
    if (record->mpResult != nullptr)
        record->mpResult->AddSpotCone(record->mTransform, record->mConeAngle);
    if (record->mpCounter != nullptr)
        record->mpCounter->End(true);
}
