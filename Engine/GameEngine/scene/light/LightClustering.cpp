#include "scene/light/LightClustering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/light/FrameLightRecord.h"
#include "scene/render/LightVolumeTests.h"

namespace
{
constexpr uint32_t kClusterSlotCount = 64;

// A tile index from a pixel position: clamped to 0..last, not-a-number giving 0.
uint32_t TileIndex(float pixels, uint32_t last)
{
    const float tile = pixels / float(kLightGridTileSize);
    if (!(tile > 0.0f))
        return 0;
    if (tile >= float(last))
        return last;
    return uint32_t(tile);
}

Vector3 ClusterViewDirection(const Vector3& d, const Matrix4& m)
{
    return Vector3(d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                   d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                   d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]);
}

// One cell of the grid in view space: its x and y edges on the plane of normalised depth 1 and the
// normalised depths of its two faces (depth = far x t, view z = -far x t).
struct Cell
{
    float mLeft, mRight, mTop, mBottom;
    float mNear, mFar; // normalised depths
    float mFarDistance;
};

Vector3 CellMidpoint(const Cell& cell)
{
    // Halfway between the near face's top-left and the far face's bottom-right.
    return Vector3((cell.mLeft * cell.mNear + cell.mRight * cell.mFar) * 0.5f,
                   (cell.mTop * cell.mNear + cell.mBottom * cell.mFar) * 0.5f,
                   -(cell.mNear + cell.mFar) * cell.mFarDistance * 0.5f);
}

// The smallest n . (corner - origin) over the cell's eight corners, face by face with per-axis minima.
float MinimumAlong(const Cell& cell, const Vector3& n, const Vector3& origin)
{
    const float xMin = std::min(n.x * cell.mLeft, n.x * cell.mRight);
    const float yMin = std::min(n.y * cell.mTop, n.y * cell.mBottom);
    const float perDepth = xMin + yMin - n.z * cell.mFarDistance;
    const float nearValue = perDepth * cell.mNear;
    const float farValue = perDepth * cell.mFar;
    return std::min(nearValue, farValue) - Dot(n, origin);
}

bool SphereTouchesCell(const Cell& cell, const Vector3& light, float radius)
{
    const Vector3 n = SafeNormalize(CellMidpoint(cell) - light);
    return MinimumAlong(cell, n, light) < radius;
}

bool ConeTouchesCell(const Cell& cell, const Vector3& light, const Vector3& axis, float radius, float cosOuter,
                     float sinOuter)
{
    const Vector3 across = Cross(axis, CellMidpoint(cell) - light);
    // The midpoint on the cone's axis leaves no plane to test against: the sphere test decides.
    if (across.LengthSquared() < 1e-20f)
        return true;
    const Vector3 t = SafeNormalize(across);
    const Vector3 edge = (axis * cosOuter + Cross(t, axis) * sinOuter) * radius;
    const Vector3 n = SafeNormalize(Cross(t, edge));
    return MinimumAlong(cell, n, light) < 0.0f;
}

void AddLight(const LightGridTarget& grid, const LightClusterView& view, const LightGridSize& size,
              const LightGridDepthMapping& mapping, const float* boundaries, float halfWidth, float halfHeight,
              const FrameLightRecord& record)
{
    const EnvLightData& light = record.mLight;
    const bool spot = light.mType == eLightEnvType_Spot;
    if ((light.mType != eLightEnvType_Point && !spot) || record.mClusterSlot >= kClusterSlotCount)
        return;

    Vector3 boundsMin, boundsMax;
    if (spot)
        SpotLightScreenBounds(boundsMin, boundsMax, light, view.mView, view.mProjection, view.mNearDistance);
    else
        PointLightScreenBounds(boundsMin, boundsMax, light, view.mView, view.mProjection, view.mNearDistance);

    const float width = float(view.mWidth);
    const float height = float(view.mHeight);
    const uint32_t lastX = size.mTilesX - 1;
    const uint32_t lastY = size.mTilesY - 1;
    const uint32_t xFirst = TileIndex(std::floor((boundsMin.x + 1.0f) * 0.5f * width), lastX);
    const uint32_t xLast = TileIndex(std::ceil((boundsMax.x + 1.0f) * 0.5f * width) + 31.0f, lastX);
    const uint32_t yFirst = TileIndex(std::floor((0.5f - boundsMax.y * 0.5f) * height), lastY);
    const uint32_t yLast = TileIndex(std::ceil((0.5f - boundsMin.y * 0.5f) * height) + 31.0f, lastY);
    const uint32_t sliceFirst = LightGridSliceOfDepth(boundsMin.z, view.mFarDistance, mapping);
    const uint32_t sliceLast = LightGridSliceOfDepth(boundsMax.z, view.mFarDistance, mapping);

    const Vector3 position = light.mPosition * view.mView;
    const float radius = light.mRadius;
    SpotLightValues spotValues;
    Vector3 axis;
    float sinOuter = 0.0f;
    if (spot)
    {
        spotValues = ComputeSpotLightValues(light);
        axis = SafeNormalize(ClusterViewDirection(spotValues.mDirection, view.mView));
        sinOuter = std::sqrt(std::max(0.0f, 1.0f - spotValues.mCosOuter * spotValues.mCosOuter));
    }

    const uint32_t word = record.mClusterSlot / 32;
    const uint32_t bit = 1u << (record.mClusterSlot % 32);
    const float tileWidth = 2.0f * float(kLightGridTileSize) / width;
    const float tileHeight = 2.0f * float(kLightGridTileSize) / height;
    Cell cell;
    cell.mFarDistance = view.mFarDistance;
    for (uint32_t slice = sliceFirst; slice <= sliceLast; ++slice)
    {
        cell.mNear = boundaries[slice];
        cell.mFar = boundaries[slice + 1];
        uint8_t* slicePtr = grid.mpData + size_t(slice) * grid.mSlicePitch;
        for (uint32_t row = yFirst; row <= yLast; ++row)
        {
            cell.mTop = (1.0f - float(row) * tileHeight) * halfHeight;
            cell.mBottom = (1.0f - float(row + 1) * tileHeight) * halfHeight;
            uint32_t* cells = reinterpret_cast<uint32_t*>(slicePtr + size_t(row) * grid.mRowPitch);
            for (uint32_t col = xFirst; col <= xLast; ++col)
            {
                cell.mLeft = (float(col) * tileWidth - 1.0f) * halfWidth;
                cell.mRight = (float(col + 1) * tileWidth - 1.0f) * halfWidth;
                if (!SphereTouchesCell(cell, position, radius))
                    continue;
                if (spot && !ConeTouchesCell(cell, position, axis, radius, spotValues.mCosOuter, sinOuter))
                    continue;
                cells[col * 2 + word] |= bit;
            }
        }
    }
}
} // namespace

void FillLightGrid(const LightGridTarget& grid, const LightClusterView& view, uint32_t viewIndex,
                   const FrameLightRecord* lights, uint32_t lightCount)
{
    if (grid.mpData == nullptr)
        return;
    std::memset(grid.mpData, 0, size_t(grid.mSliceCount) * grid.mSlicePitch);
    const LightGridSize size = ComputeLightGridSize(view.mWidth, view.mHeight);
    if (size.mTilesX == 0 || size.mTilesY == 0 || grid.mSliceCount < kLightGridDepthSliceCount || viewIndex >= 32)
        return;
    const LightGridDepthMapping mapping = ComputeLightGridDepthMapping(view.mFarDistance);
    float boundaries[kLightGridDepthSliceCount + 1];
    ComputeLightGridSliceBoundaries(mapping, boundaries);
    // The far plane's half extents: far x tan(half the field of view), and the same times the aspect.
    const float halfHeight = view.mFarDistance / view.mProjection.m[1][1];
    const float halfWidth = view.mFarDistance / view.mProjection.m[0][0];
    const uint32_t viewBit = 1u << viewIndex;
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        if ((lights[i].mViewMask & viewBit) != 0)
            AddLight(grid, view, size, mapping, boundaries, halfWidth, halfHeight, lights[i]);
    }
}

LightClusteringJob::LightClusteringJob(const LightClusterView& view, uint32_t viewIndex, const FrameLightRecord* lights,
                                       uint32_t lightCount, const LightGridTarget& grid)
    : Job(eJobFlag_NotCounted), mView(view), mViewIndex(viewIndex), mpLights(lights), mLightCount(lightCount),
      mGrid(grid)
{
}

Job* LightClusteringJob::Execute(JobWorker*)
{
    FillLightGrid(mGrid, mView, mViewIndex, mpLights, mLightCount);
    SetState(eJobState_Success);
    return nullptr;
}
