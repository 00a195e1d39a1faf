#pragma once

// The per-frame driver of a bucket that holds particles, which its Render calls. It answers false
// (the bucket then drops its particles) when the scene's particle level of detail is not the
// bucket's, or when a view would draw the bucket and its sprite cannot be had. Otherwise it culls
// the views by the bucket's bounds, reserves each visible view's vertices in the frame's dynamic
// draw data, adds the view's draw to its alpha pass, registers SetParticleDrawRanges for it on the
// frame's job batch, hands the sphere around its bounds to its light-environment assignment (when
// it has one), and queues the bucket's simulation job (counted on the batch's counter), which
// queues one geometry job per visible view. Main thread only.
//
// SetUpdateParticleBucket replaces the driver (tests that run a bucket's jobs on buffers of their
// own); null restores the frame driver.

#include <cstdint>

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"

struct Matrix4;
class ParticleBucket;
class RenderFrame;
struct ParticleRenderViews;

// A job of one bucket layout, taking its parameter record.
using ParticleJobFunction = void (*)(void* pParams);

using UpdateParticleBucketFunction = bool (*)(ParticleBucket* pBucket, const ParticleRenderViews* pViews,
                                              RenderFrame* pFrame, int32_t particleCount, ParticleJobFunction simulate,
                                              ParticleJobFunction buildGeometry);

void SetUpdateParticleBucket(UpdateParticleBucketFunction driver);

// The sphere around a bucket's bounds: the box's centre, half its diagonal as radius. A bucket in
// its emitter's space passes that space's matrix (row vectors) to have the centre in the world.
Sphere ParticleBoundsSphere(const BoundingBox& bounds, const Matrix4* pLocalToWorld = nullptr);

bool UpdateParticleBucket(ParticleBucket* pBucket, const ParticleRenderViews* pViews, RenderFrame* pFrame,
                          int32_t particleCount, ParticleJobFunction simulate, ParticleJobFunction buildGeometry);

// The frame driver itself, whatever driver is installed.
bool UpdateParticleBucketForFrame(ParticleBucket* pBucket, const ParticleRenderViews* pViews, RenderFrame* pFrame,
                                  int32_t particleCount, ParticleJobFunction simulate,
                                  ParticleJobFunction buildGeometry);
