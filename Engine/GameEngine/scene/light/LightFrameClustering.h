#pragma once

// The clustering of a scene's frame lights over the frame's lighting views: in light-environment
// mode 0 on the GPU ("CS_LightClustering", reading the light environment's "BufferLightEnv" and the
// light table), in mode 1 by a job per view on the CPU; the other modes cluster nothing. Run by the
// render frame build after the frame light list; main thread.

#include <cstdint>

#include "scene/light/LightEnvironmentBlock.h"

class LinearHeap;
class QXEffectParameterBuffer;
class RenderFrameGraph;
class RenderFrameTargets;
struct SceneLightFrameData;

struct LightFrameClusteringArgs
{
    RenderFrameGraph* mpGraph = nullptr;
    RenderFrameTargets* mpTargets = nullptr;
    QXEffectParameterBuffer* mpLightTable = nullptr; // the light manager's table (mode 0 binds it)
    LightEnvironmentCamera mCamera;                  // what "BufferLightEnv" takes from the camera
};

// The light environment's constants of the frame lights (their count, their slots' valid-light
// mask, the position mapping; no key light, fog or ambient yet).
void FillFrameLightEnvironment(LightEnvironmentRecord& record, const SceneLightFrameData& data);

// Sets up the clustering of every view of the data's view table by the data's mode. True when there
// was nothing to do or every view was set up; false (reported by the clustering) otherwise.
bool SetupFrameLightClustering(SceneLightFrameData& data, const LightFrameClusteringArgs& args);
