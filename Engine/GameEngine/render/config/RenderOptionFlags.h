#pragma once

// The device's render option word: switches of the lighting and depth-of-field paths that the
// platform decides once. Main thread writes; any thread reads.

#include <cstdint>

// Per-caster shadow cameras keep no minimum depth range.
constexpr uint32_t kRenderOptionNoMinimumShadowDepthRange = 0x1;
// Shadow cascades fade into each other.
constexpr uint32_t kRenderOptionCascadeFade = 0x10;
// Particle quads draw as quad lists, one primitive per particle.
constexpr uint32_t kRenderOptionParticleQuadList = 0x8000;
// The new depth of field prepares without merging (its prepare-only step).
constexpr uint32_t kRenderOptionNewDOFPrepareOnly = 0x10000;
// The new depth of field may run at all.
constexpr uint32_t kRenderOptionNewDOFAllowed = 0x20000;

// The new depth of field allowed, with its merging prepare step: what this back end offers.
constexpr uint32_t kDefaultRenderOptionFlags = kRenderOptionNewDOFAllowed;

uint32_t GetRenderOptionFlags();
void SetRenderOptionFlags(uint32_t flags);
