#pragma once

// The frame-wide settings of the environment-light shadow cache by render quality level, and the
// shadow-map edge a light's screen coverage asks for.

#include <cstdint>

#include "scene/light/SceneLightFrameData.h"

// The cache of the quality level: level 0 1024 texels, 16 slices, flag set (format 6 with "shadowshq"
// on or forced, else 14); level 1 1024 texels, 12 slices; level 3 no cache (-1, 0, 0); any other
// level (2, or -1 before the quality table exists) 800 texels, 8 slices. Levels 1 and others take
// format 20 where the device has capability 10, else 16.
void GetEnvLightShadowCacheSettings(EnvLightShadowCacheSettings& out, int32_t qualityLevel, bool bForceHighFormat);

// sqrt(coverage) times 16, 32 or 64 for shadow quality 0, 1 or 2 (Low, Medium, High); 0 for any other
// quality, and for a coverage that is negative or no number.
float ShadowResolutionFromCoverage(int32_t shadowQuality, float coverage);
