#pragma once

// The record of one geometry job: one bucket drawn into one view. The frame code fills one per
// view that shows the bucket (tests fill their own with CPU buffers); the bucket's geometry job
// reads it, writes the view's vertices and stores how many records or strip points it wrote.

#include <cstdint>

#include "core/math/Matrix4.h"

class JobCounter;
class ParticleBucket;
class ParticleProperties;
class ParticleSprite;

struct ParticleGeometryJobParams
{
    // Particle space into view space, row vectors; the camera looks along -z. Only the third
    // column is read (the view depth).
    Matrix4 mViewMatrix;
    const ParticleProperties* mpProperties = nullptr; // may be null
    const ParticleSprite* mpSprite = nullptr;         // may be null
    ParticleBucket* mpBucket = nullptr;
    // The view's vertex memory and how many vertices of the bucket's layout it holds: a job whose
    // vertices would not fit writes none and draws nothing.
    void* mpVertices = nullptr;
    int64_t mVertexCapacity = 0;
    // Where the job stores its count: drawn particles for quads, points for strips; may be null.
    int32_t* mpDrawCount = nullptr;
    // The frame's count of jobs in flight, begun for this job by whoever queued it; the job ends it
    // once its vertices and count are written. May be null (a job run by hand).
    JobCounter* mpJobCounter = nullptr;
};
