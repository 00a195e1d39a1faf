#pragma once

// The "BufferPost" uniform block of a post-effect pass, filled from a view's post-effect values: the
// FXAA frame constants from the view size, levels, the tone curves (one for all channels and one per
// channel, each for the near and the far range), bloom, depth of field, bokeh, vignette, radial and
// motion blur. Words the fill does not own ("sDofStrength", the fourth components of the per-channel
// rows) keep what the caller's memory holds.

#include <cstdint>

#include "render/frame/PostEffectViewValues.h"

inline constexpr uint32_t kBufferPostFloats = 184;

// The motion blur scale comes from the frame timer's last clamped frame delta.
void FillBufferPost(float block[kBufferPostFloats], const PostEffectSettings& values);
// The same with the frame delta (seconds) given.
void FillBufferPost(float block[kBufferPostFloats], const PostEffectSettings& values, float frameSeconds);
