#pragma once

// The frame's side of light clustering on the CPU: the frame lights copied onto the frame heap, and
// for each clustered view its grid constants, the grid (a dynamic 3D texture of the frame, filled in
// the upload block the frame applies), a clustering job on the heap submitted to the job scheduler,
// the frame's wait for that job before its GPU updates are applied, and the view's
// "BufferLightEnvView" block with the slice mapping, bound with the grid ("Sampler_sLightGrid") for
// the view's lighting.

#include <cstdint>

#include "scene/light/LightClustering.h"
#include "scene/light/LightGrid.h"

class LinearHeap;
class QXTexture;
class RenderFrameUpdateList;
struct FrameLightRecord;
struct RenderView;

struct LightClusteringViewSetup
{
    LightClusterView mView;
    uint32_t mViewIndex = 0; // the view's bit in the lights' view masks
    // The view's grid, mapped for writing until the frame is uploaded. Left empty, the grid is the
    // frame's dynamic 3D texture of tilesX x tilesY x 16 cells of two 32-bit unsigned integers.
    LightGridTarget mGrid;
    // The render view whose lighting reads the grid and the slice mapping; null: the caller binds them.
    RenderView* mpRenderView = nullptr;
};

struct LightClusteringViewResult
{
    LightGridSize mGridSize;
    LightGridDepthMapping mMapping;
    float* mpViewBlock = nullptr; // "BufferLightEnvView": sLightGridZScale, sLightGridZBias
    LightClusteringJob* mpJob = nullptr;
    QXTexture* mpGridTexture = nullptr; // the frame's grid texture, when the setup gave no grid
};

// Fills results[0..viewCount) (the effect parameter tables must be built: the view blocks take their
// size from them). The frame's update list must drop its job waits before the heap is reset, which
// destroys the jobs; a grid texture needs the list to hold the frame's transient resources. False
// (with a report) when the heap has no room, no job scheduler runs, the frame gives no grid texture or
// cannot wait for a job; the views set up before stay set up.
bool SetupLightClustering(LinearHeap& heap, RenderFrameUpdateList& updates, const FrameLightRecord* lights,
                          uint32_t lightCount, const LightClusteringViewSetup* views, uint32_t viewCount,
                          LightClusteringViewResult* results);

// "BufferLightEnvView" of a view whose grid the GPU fills: the shaders read the mapping from the
// depth parameters instead (scale 1, bias 0).
void WriteGpuClusteredViewBlock(float* block);
// The 8-byte depth parameters the CPU writes when the view has no measured depth range.
void WriteLightDepthParameters(float* parameters, float farDistance);
