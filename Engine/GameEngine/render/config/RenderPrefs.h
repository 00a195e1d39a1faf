#pragma once

// The renderer's settings that follow keys of the global preferences ("Render - DOF Quality",
// "Legacy Light Limits", ...): values with defaults from process start, bound to the preferences at
// engine initialisation, each with a change callback that re-applies the setting (rebuilding the
// post-effect tables, refreshing the scenes' render objects, invalidating lights or text layouts).
// The getters return the values as stored.
//
// Main thread writes; the game and render threads read without a lock.

#include <cstdint>

namespace RenderPrefs
{
int32_t GetBokehQuality();   // EnumBokehQualityLevel value
int32_t GetDOFQuality();     // EnumDOFQualityLevel value
int32_t GetHBAOResolution(); // EnumHBAOResolution value
int32_t GetFeatureLevel();   // "Render - Feature Level"
bool GetLegacyLightLimits();
bool GetLegacyUseDefaultLightingGroup();
bool GetTextLeadingFix();
bool GetForceLoadFullTextures();
bool IsBrushOutlineEnabled();
bool UseLegacyDOF();
float GetLevelBlackPoint();
float GetLevelIntensity();
float GetLevelWhitePoint();
} // namespace RenderPrefs
