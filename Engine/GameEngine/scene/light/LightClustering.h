#pragma once

// Fills the light grid of one view: for each frame light the view sees, the cells of the tiles and
// depth slices inside the light's screen and depth bounds that its sphere (and, for a spot light, its
// cone) may reach get the bit of the light's cluster slot. Pure work on data the frame owns: the
// clustering job runs it on a worker, reading the shared light array and writing only its grid.

#include <cstdint>

#include "core/jobs/Job.h"
#include "core/math/Matrix4.h"
#include "scene/light/LightGrid.h"

struct FrameLightRecord;

// A clustered view, copied into its job.
struct LightClusterView
{
    Matrix4 mView;       // world to view, row vectors (p * M); the view looks along -z
    Matrix4 mProjection; // view to clip space
    float mNearDistance = 0.1f;
    float mFarDistance = 100.0f; // the view's light range
    uint32_t mWidth = 0;         // pixels
    uint32_t mHeight = 0;
};

// The mapped grid: cell (x, y, slice) is the two words at slice * mSlicePitch + y * mRowPitch + x * 8
// bytes from mpData.
struct LightGridTarget
{
    uint8_t* mpData = nullptr;
    uint32_t mRowPitch = 0;   // bytes
    uint32_t mSlicePitch = 0; // bytes
    uint32_t mSliceCount = kLightGridDepthSliceCount;
};

// Clears the grid (slice count x slice pitch bytes), then sets the bits of the lights whose view mask
// holds viewIndex. Lights of other kinds than point and spot, and slots beyond 63, set nothing.
void FillLightGrid(const LightGridTarget& grid, const LightClusterView& view, uint32_t viewIndex,
                   const FrameLightRecord* lights, uint32_t lightCount);

// Not reference counted: it lives on the frame heap, which destroys it with the frame, after the
// frame has waited for it.
class LightClusteringJob : public Job
{
public:
    LightClusteringJob(const LightClusterView& view, uint32_t viewIndex, const FrameLightRecord* lights,
                       uint32_t lightCount, const LightGridTarget& grid);
    // Fills the grid; always succeeds.
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

private:
    LightClusterView mView;
    uint32_t mViewIndex;
    const FrameLightRecord* mpLights;
    uint32_t mLightCount;
    LightGridTarget mGrid;
};
