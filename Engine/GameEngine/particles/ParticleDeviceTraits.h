#pragma once

// What the particle buckets ask of the render device: its capability word (bit 12: particles may
// be drawn as instances of one vertex record; bit 13: vertex shaders sample the property curves),
// whether it is at level 7 or above (lit particles), and the render quality level (the particle
// level of detail). Read through a source that tests replace; the default reads the render device
// and the render features. Main thread.

#include <cstdint>

struct ParticleDeviceTraits
{
    uint32_t mCapabilityWord = 0;
    bool mbAtLeastLevel7 = false;
    int32_t mQualityLevel = 0;
};

using ParticleDeviceTraitsSource = ParticleDeviceTraits (*)();

// Installs the source; null restores the render device's.
void SetParticleDeviceTraitsSource(ParticleDeviceTraitsSource source);
ParticleDeviceTraits GetParticleDeviceTraits();

constexpr int32_t kParticleCapabilityInstancedPoints = 12;
constexpr int32_t kParticleCapabilityVertexTexture = 13;
