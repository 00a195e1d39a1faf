#pragma once

// Makes the bucket for an emitter's key: computes the feature mask N and the point flag from the key
// and the render device (particles/ParticleDeviceTraits.h), constructs ParticleBucketImpl<N> and
// copies the key into it.
//
// The mask: bit 0 when the device lacks capability 13; bit 1 for Streak and StripFacing or the
// key's face-direction byte; bit 2 for Quad and Strip; bit 3 for Strip and StripFacing; bit 4 when
// the key enables lighting on a device at level 7 or above. The point flag: capability 12, and
// neither a twisted Quad nor a strip.

#include <cstdint>

#include "particles/ParticleDeviceTraits.h"

class ParticleBucket;
class ParticleManager;
struct ParticleBucketKey;

int32_t ComputeParticleFeatureMask(const ParticleBucketKey& key, const ParticleDeviceTraits& device);
bool ComputeParticlePointFlag(const ParticleBucketKey& key, const ParticleDeviceTraits& device);

// A new bucket holding a copy of the key, for the manager's scene; null only when memory runs out.
ParticleBucket* CreateParticleBucket(const ParticleBucketKey& key, ParticleManager* pManager);
