#pragma once

// The light-probe sample of a mesh render object: the lighting the scene's probes give at the
// object's probe node, blended from the four probes of the tetrahedron that holds it. Made on the
// object's first sampling and owned by it.

#include "scene/light/LightProbeData.h"

struct MeshLightEnvSample
{
    LightProbeSample mSample;
};
