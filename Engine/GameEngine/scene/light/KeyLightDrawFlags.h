#pragma once

// The dynamic features a draw lit by a light-environment group asks its program for because of the
// group's key lights this frame: ENV_KEY_LIGHT when a key light lights the group, VAR_SHADOW too
// when that key light's cascades left a shadow target for the group to sample. At render quality
// level 0 the group's own flags do not reach the draws, and a program that samples the key light's
// shadow may only be drawn where the shadow is bound.

#include <cstdint>

struct SceneLightFrameData;

// 0 for a group out of range (negative, or past the mask's 32 groups) or without a key light.
uint32_t GetKeyLightDrawFlags(const SceneLightFrameData& data, int32_t group);
