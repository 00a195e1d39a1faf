#pragma once

// The per-frame driver of a bucket that holds particles, which its Render calls: it decides whether
// the bucket may keep its particles this frame and schedules the bucket's simulation job, which
// schedules one geometry job per view. It answers false when the scene's particle level of detail
// is not the bucket's (the bucket then drops its particles).
//
// Until render frames exist the driver checks the level of detail and schedules nothing; a test
// or the frame code installs its own driver with SetUpdateParticleBucket. Main thread only.

#include <cstdint>

class ParticleBucket;
class RenderFrame;
struct ParticleRenderViews;

// A job of one bucket layout, taking its parameter record.
using ParticleJobFunction = void (*)(void* pParams);

using UpdateParticleBucketFunction = bool (*)(ParticleBucket* pBucket, const ParticleRenderViews* pViews,
                                              RenderFrame* pFrame, int32_t particleCount, ParticleJobFunction simulate,
                                              ParticleJobFunction buildGeometry);

// Installs the driver; null restores the built-in one.
void SetUpdateParticleBucket(UpdateParticleBucketFunction driver);

bool UpdateParticleBucket(ParticleBucket* pBucket, const ParticleRenderViews* pViews, RenderFrame* pFrame,
                          int32_t particleCount, ParticleJobFunction simulate, ParticleJobFunction buildGeometry);
