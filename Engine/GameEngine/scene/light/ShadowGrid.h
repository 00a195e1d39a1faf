#pragma once

// The shadow grid of a view: a screen grid of tiles over the view's frustum. Receivers (the visible
// objects a light reaches) give every tile the depth range in which something can receive a shadow;
// each shadow then records, per tile, the part of the tile and the depth range that its volume (a
// caster's box swept along the light direction, or a spot light's cone) reaches among those
// receivers, so that the passes applying it can skip the rest.
//
// Everything lives on the frame heap and dies with it. The grid view and the grid are built on the
// main thread from the view's camera (whose values they copy: workers never touch the camera);
// then the caster jobs merge into a ShadowGridResult on any worker, under the result's lock, which
// they hold only for the loop over the covered tiles.
//
// The grid's space is the view space with z negated: x right, y up, z the depth away from the
// camera. Tile (column, row) counts from the left and from the bottom.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "os/CriticalSection.h"

class Camera;
class JobCounter;
class LinearHeap;
struct ShadowClipVolume;
struct Sphere;

// One tile of the grid view: the four side planes of its part of the frustum (left, right, bottom,
// top; facing into the tile, through the camera) and its centre at the near and the far distance.
struct ShadowGridViewTile
{
    Vector4 mPlanes[4];
    Vector3 mNearCentre;
    Vector3 mFarCentre;
};

class ShadowGridView
{
public:
    ShadowGridView() = default;
    ShadowGridView(const ShadowGridView&) = delete;
    ShadowGridView& operator=(const ShadowGridView&) = delete;

    // Takes the camera's matrices, planes and projection settings and lays out tilesX x tilesY
    // tiles on the heap. False (the view stays empty) when the camera has no usable perspective
    // (near distance not above 0, far not above near, a field of view or aspect that is not
    // positive and finite), when a tile count is 0 or above 1024, or when the heap has no memory.
    bool Init(LinearHeap& heap, uint32_t tilesX, uint32_t tilesY, Camera& camera);
    bool IsReady() const { return mpTiles != nullptr; }

    // (depth x tan x aspect, depth x tan): half the frustum's width and height at that depth.
    void HalfExtentsAt(float depth, float& halfWidth, float& halfHeight) const
    {
        halfHeight = depth * mTanHalfFov;
        halfWidth = halfHeight * mAspect;
    }

    LinearHeap* mpHeap = nullptr;
    Camera* mpCamera = nullptr;
    Matrix4 mView;             // world to grid space
    Matrix4 mInverseView;      // grid space to world
    Matrix4 mProjection;       // grid space to clip space
    Matrix4 mViewProjection;   // world to clip space
    Vector4 mFrustumPlanes[6]; // in grid space, facing in
    float mNear = 0.0f;
    float mFar = 0.0f;
    float mTanHalfFov = 0.0f; // of the vertical field of view
    float mAspect = 1.0f;
    uint32_t mTilesX = 0;
    uint32_t mTilesY = 0;
    // The frustum's lower left and upper right corner (x, y) at the near and the far distance, and
    // one tile's width and height there.
    float mNearMin[2] = {0.0f, 0.0f}, mNearMax[2] = {0.0f, 0.0f}, mNearStep[2] = {0.0f, 0.0f};
    float mFarMin[2] = {0.0f, 0.0f}, mFarMax[2] = {0.0f, 0.0f}, mFarStep[2] = {0.0f, 0.0f};
    ShadowGridViewTile* mpTiles = nullptr; // row by row
};

// Moves six planes into another space: `toOldSpace` maps points of the new space into the planes'
// space (for world planes into a view space, the view's inverse).
void TransformPlanes(Vector4 (&planes)[6], const Matrix4& toOldSpace);

// A rectangle of tiles (inclusive) and a depth range.
struct ShadowTileRange
{
    uint32_t mFirstColumn = 0;
    uint32_t mFirstRow = 0;
    uint32_t mLastColumn = 0;
    uint32_t mLastRow = 0;
    float mNear = 0.0f;
    float mFar = 0.0f;
};

// One tile of a grid: the depth range of its receivers and, once the grid is finished, the eight
// corners of its volume between those depths (in box corner order: 0-3 at the left, within each
// half (y, z) running (bottom, min), (bottom, max), (top, max), (top, min)).
struct ShadowGridCell
{
    static constexpr float kEmptyMinDepth = 3.4028235e38f;
    float mMinDepth = kEmptyMinDepth;
    float mMaxDepth = -kEmptyMinDepth;
    Vector3 mCorners[8];

    bool HasReceivers() const { return mMaxDepth >= 0.0f; }
};

class ShadowGrid
{
public:
    ShadowGrid() = default;
    ShadowGrid(const ShadowGrid&) = delete;
    ShadowGrid& operator=(const ShadowGrid&) = delete;

    // Takes the view's camera and tile counts; the cells, all empty, on the view's heap. False
    // when the view is not ready or the heap has no memory.
    bool Init(const ShadowGridView& view);
    bool IsReady() const { return mpCells != nullptr; }

    // A visible receiver, its bounding sphere in world space: every cell its view-space box covers
    // takes the box's depth range (clamped to the view's). A negative or NaN radius counts as 0.
    void AddReceiver(const Sphere& sphere);
    // Computes the corners of every cell with receivers. Receivers are all added before.
    void Finish();

    // The tiles and the depth range a grid-space box covers: false when it lies wholly before the
    // near distance or beyond the far distance, covers no tile, or is not finite.
    bool TileRange(const Vector3& boxMin, const Vector3& boxMax, ShadowTileRange& range) const;

    const ShadowGridCell& GetCell(uint32_t column, uint32_t row) const { return mpCells[row * mWidth + column]; }

    const ShadowGridView* mpView = nullptr;
    Camera* mpCamera = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    ShadowGridCell* mpCells = nullptr; // row by row
};

// The part of one tile a shadow reaches: x and y across the tile (0 at its left and bottom edge,
// 1 at its right and top edge, at the depths of that part) and the depth range.
struct ShadowGridResultCell
{
    float mMinX = 1.0f;
    float mMinY = 1.0f;
    float mMaxX = -1.0f;
    float mMaxY = -1.0f;
    float mMinDepth = ShadowGridCell::kEmptyMinDepth;
    float mMaxDepth = -1.0f;
};

// The part of tile (column, row) of a grid of tilesX x tilesY that a grid-space box covers, measured
// at the box's two depths, as fractions of the tile: min x, max x, min y, max y, each 0 to 1. A box
// at depths where the view has no width (its eye) covers the whole tile.
void MeasureShadowTileCover(const ShadowGridView& view, uint32_t tilesX, uint32_t tilesY, uint32_t column, uint32_t row,
                            const Vector3& boundsMin, const Vector3& boundsMax, float (&cover)[4]);

class ShadowGridResult
{
public:
    ShadowGridResult() : mLock(4000) {}
    ShadowGridResult(const ShadowGridResult&) = delete;
    ShadowGridResult& operator=(const ShadowGridResult&) = delete;

    // Takes the grid, its camera and tile counts, one empty cell per tile on the view's heap, and
    // the light direction (world space: a directional light's direction or a spot light's axis)
    // turned into grid space and normalised. False when the grid is not ready or the heap has no
    // memory; a result that is not ready takes nothing.
    bool Init(const ShadowGrid& grid, const Vector3& lightDirection);
    bool IsReady() const { return mpCells != nullptr; }

    // Merges a caster's world-space box (its centre and eight corners) swept along the light
    // direction until it leaves the view frustum. Any thread.
    void AddSweptBox(const Vector3& center, const Vector3 (&corners)[8]);
    // Merges a spot light's cone: the light's world transform (it shines along its +z) and its full
    // cone angle in radians. Any thread.
    void AddSpotCone(const Transform& light, float coneAngle);

    // Cells whose shadowed depth range meets [near, far]. Read once the jobs have finished.
    uint32_t CountShadowedTiles(float nearDepth, float farDepth) const;

    const ShadowGridResultCell& GetCell(uint32_t column, uint32_t row) const { return mpCells[row * mWidth + column]; }

    const ShadowGrid* mpGrid = nullptr;
    Camera* mpCamera = nullptr;
    CriticalSection mLock;
    Vector3 mLightDirection; // grid space, unit length
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    ShadowGridResultCell* mpCells = nullptr; // row by row

private:
    // Clips every covered tile that has receivers by the volume and merges what is left.
    void MergeVolume(const ShadowClipVolume& volume, const ShadowTileRange& range);
    void MergeIntoCell(uint32_t column, uint32_t row, const Vector3& boundsMin, const Vector3& boundsMax);
};

// The job record of one shadow caster (frame memory): its world bounds, the result to merge into
// and the counter to end.
struct ShadowCasterBounds
{
    Vector3 mCenter;
    float mUnused = 0.0f;
    Vector3 mCorners[8];
    ShadowGridResult* mpResult = nullptr;
    JobCounter* mpCounter = nullptr;
};

// The job record of one gobo (spot) light: its world transform, full cone angle in radians, the
// result and the counter.
struct GoboLightBounds
{
    Transform mTransform;
    float mConeAngle = 0.0f;
    ShadowGridResult* mpResult = nullptr;
    JobCounter* mpCounter = nullptr;
};

// Job functions (JobFunction: data is the record): merge the record into its result, then end its
// counter with success (when it has one).
void FitShadowViewDirectional(void* casterBounds);
void FitShadowViewCascades(void* goboBounds);
