#pragma once

// The effect quality (technique) a draw asks for, derived from the render quality level, and what
// the effect rules read from the device: the effect version and this build's platform id.

#include <cstdint>

constexpr int32_t kEffectQualityHigh = 0;
constexpr int32_t kEffectQualityMedium = 1;
constexpr int32_t kEffectQualityMedium2 = 2;
constexpr int32_t kEffectQualityLow = 3;
constexpr int32_t kEffectQualityNone = -1; // a request no quality applies to

// Render quality levels 0, 1 and 2 give the same quality; any other level (Low, and -1 before the
// render feature table exists) gives Low.
int32_t EffectQualityFromLevel(int32_t level);
// EffectQualityFromLevel of the current render quality level.
int32_t GetEffectQuality();

// 15: the four qualities; a quality mask reduced to those bits.
uint32_t GetAllEffectQualitiesMask();
uint32_t CopyEffectQualityMask(uint32_t mask);

// The effect version the feature bounds test and variant names carry: 1 when the render device is at
// least level 7, which it always is on this build.
int32_t GetEffectVersion();
