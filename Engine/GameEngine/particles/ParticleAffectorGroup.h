#pragma once

// The affectors of one named particle group, shared by the buckets whose keys name it. What the
// buckets read of it so far is the sum of its forces, which spawning applies to a particle's
// initial age.

#include "core/math/Vector3.h"

class ParticleAffectorGroup
{
public:
    // Sum over the group's enabled force affectors of strength times forward axis.
    Vector3 mForce;
};
