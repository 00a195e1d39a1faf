#pragma once

// STAND-IN for the render configuration's quality table and feature switches, until the render
// configuration lands: the current quality level (-1 until a quality table exists), which numbered
// render features each level sets, and the features switched off for the whole run. Scenes ask it
// which of their effects are live. The real configuration replaces these with the same calls.

#include <cstdint>

int32_t GetRenderQualityLevelIndex();
void SetRenderQualityLevelIndex(int32_t level);

// Whether the quality level sets the feature.
bool IsRenderFeatureSetForLevel(int32_t feature, int32_t level);
void SetRenderFeatureForLevel(int32_t feature, int32_t level, bool bSet);

// Whether the feature is switched off for the run, whatever the level says.
bool IsRenderFeatureDisabled(int32_t feature);
void SetRenderFeatureDisabled(int32_t feature, bool bDisabled);

// Set for the current level and not switched off.
bool IsRenderFeatureEnabled(int32_t feature);

// Back to no quality table and no features (tests).
void ResetRenderFeatures();
