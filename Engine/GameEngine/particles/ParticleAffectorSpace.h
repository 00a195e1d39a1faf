#pragma once

// Brings a step's affector snapshot into the space of an emitter whose bucket simulates there. The
// seven parameter arrays are copied into the calling thread's scratch memory (the group's own arrays
// are never written) and the record is pointed at the copies; the kill counters stay in place.
//
// The force sum turns by the world-to-emitter rotation; attractor positions and collider centres
// move as points; plane equations are multiplied by the emitter's local-to-world matrix, so a
// plane's value at an emitter-space position equals the world plane's at the matching world
// position (normals are not renormalised). Collider matrices move with their centres: a box,
// ellipsoid or cylinder keeps its world placement relative to the particles, axes included.
//
// A copy that the scratch memory cannot hold drops that array from the snapshot (its count becomes
// 0): the step then ignores those affectors rather than reading them in the wrong space. Answers
// false when any array was dropped.

#include "particles/ParticleAffectorArrays.h"

class ParticleEmitterState;

bool TransformAffectorsToEmitterSpace(ParticleAffectorArrays& arrays, const ParticleEmitterState& localSpaceState);
