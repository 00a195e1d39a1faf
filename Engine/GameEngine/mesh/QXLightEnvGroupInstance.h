#pragma once

// The light-environment assignment lives with the light manager, which links and invalidates it;
// particle buckets hold one as well. Mesh code keeps including it from here.

#include "scene/light/QXLightEnvGroupInstance.h"
