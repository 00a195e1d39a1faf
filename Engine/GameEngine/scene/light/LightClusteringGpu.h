#pragma once

// Light clustering on the GPU: per clustered view a compute pass in the view's light assignment view
// (which runs before the view's lit passes), the view's depth parameters in a GPU buffer of the frame
// (derived on the GPU from the view's measured depth range by "CS_LightDepthParameters", else written
// by the CPU), and "CS_LightClustering" over tilesX x tilesY x 16 groups filling a frame-local 3D
// target with the light masks. The view's lighting then reads that target as "Sampler_sLightGrid" and
// the slice mapping from the depth parameters ("BufferLightEnvView" holds scale 1 and bias 0).
// Main thread, while the frame is built; everything made belongs to the frame.

#include <cstdint>

#include "scene/light/LightGrid.h"

class EffectParameterGroup;
class QXGFXBuffer;
class RenderFrameGraph;
class RenderFrameTargets;
class RenderFrameUpdateList;
struct DispatchCall;
struct DrawParameters;
struct RenderPass;
struct RenderView;

// The depth parameters: six floats the GPU derives from a measured depth range, or the two of the
// slice mapping (sLightGridZScale, sLightGridZBias) the CPU writes.
inline constexpr uint32_t kLightDepthParametersMeasuredBytes = 24;
inline constexpr uint32_t kLightDepthParametersBytes = 8;

struct GpuLightClusteringView
{
    RenderView* mpView = nullptr; // the clustered scene view, whose lighting reads the grid
    uint32_t mWidth = 0;          // pixels
    uint32_t mHeight = 0;
    float mFarDistance = 100.0f; // the view's light range
    // The view's measured depth range ("sBufferDepthRange", the render frame's depth reduction);
    // null when it has none.
    QXGFXBuffer* mpDepthRange = nullptr;
    bool mbCameraAllowsDepthRange = true; // false: the camera forbids the measured range
};

struct GpuLightClusteringResult
{
    LightGridSize mGridSize;
    int32_t mGridTarget = -1; // the frame-local 3D target the dispatch writes
    QXGFXBuffer* mpDepthParameters = nullptr;
    uint32_t mDepthParameterBytes = 0;                 // 24 or 8
    RenderPass* mpPass = nullptr;                      // the compute pass
    DispatchCall* mpDepthParametersDispatch = nullptr; // null without a measured depth range
    DispatchCall* mpClusteringDispatch = nullptr;
    float* mpViewBlock = nullptr; // "BufferLightEnvView" of the view (null where none could be had)
};

// For each of the views: the compute pass, the depth parameters and the clustering dispatch, then the
// view's bindings. `environment` is the light environment's group holding its "BufferLightEnv" and
// "BufferLightEnvData_High" blocks (AddLightEnvironmentBlocks makes one); `cascades` the key light's
// cascade buffer ("sBufferShadowCascades"), null when it has none. The frame must have its update list
// and that list the frame's transient resources; a null `environment` leaves the two blocks at their
// defaults. False, with a report, when a program is missing, a view has no pixels, the frame cannot
// give a resource or the heap has no room: the views before stay set up, the failing one is left
// without grid (its lighting falls back to what its parameters bind by default).
bool SetupGpuLightClustering(RenderFrameGraph& frame, RenderFrameTargets& targets, const GpuLightClusteringView* views,
                             uint32_t viewCount, EffectParameterGroup* environment, QXGFXBuffer* cascades,
                             GpuLightClusteringResult* results);

// One "CS_LightDepthParameters" dispatch (1 x 1 x 1) in the pass, reading the depth range and writing
// the depth parameters; null when the program is missing or the heap has no room.
DispatchCall* AddLightDepthParametersPass(RenderPass& pass, const RenderView& view, QXGFXBuffer* depthRange,
                                          QXGFXBuffer* parameters);

// A group on the list holding the light environment's "BufferLightEnv" and "BufferLightEnvData_High"
// blocks, with their write pointers (null where no storage could be had); null without memory.
EffectParameterGroup* AddLightEnvironmentBlocks(DrawParameters& parameters, RenderFrameUpdateList& updates,
                                                float*& lightEnvironment, uint32_t*& lightData);
