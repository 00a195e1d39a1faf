#pragma once

// The chain constraint of a bucket whose emitter links its particles ("Emitter - Constraint Type"),
// run at the end of every simulation step with the step's unscaled dt. The chain is the entries in
// index order; every setting comes from the first entry's emitter state. 0Point makes a free chain
// of rigid links, 1Point also holds its first particle at the emitter, and 2Point is a spring chain
// held at the emitter and at the target (the state's target snapshot; the emitter point without
// one). One body serves every layout: it touches only positions and velocities, stepping through
// the entries by their size.
//
// Answers false, changing nothing, for fewer than two particles or the type None; an unknown type
// changes nothing and answers true. Worker thread, inside the bucket's simulation job.

#include <cstddef>
#include <cstdint>

struct ParticleEntryCommon;

bool ApplyParticleConstraint(ParticleEntryCommon* pFirst, int32_t count, size_t entryStride, float dt);
