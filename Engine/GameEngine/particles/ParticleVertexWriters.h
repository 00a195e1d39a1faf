#pragma once

// The vertex writers, one per entry layout (planar, planar with the speed-stretch field, oriented)
// and per property sampling (the entries of odd masks carry an animation index whose curves the
// writer samples; the others a texture row the GPU samples). Each writes the position, colour
// correction, axes and packed colour of a record, and the writers without sampling also the age
// ratio and the property animation; nothing else of the record.
//
// The angle flag picks the angle used: planar without sampling, the angle plus the entry's rotation
// when clear and the angle alone when set; planar with sampling, the entry's rotation alone when
// clear; oriented, the angle when set and (with sampling) 0 when clear.

#include "core/math/Color.h"
#include "particles/ParticleEntry.h"
#include "particles/ParticleVertex.h"

class ParticleProperties;

void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanar<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanar<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanarFacing<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryPlanarFacing<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
// The oriented writers serve both oriented layouts, which keep the property animation in one place.
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOriented<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOriented<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOrientedFacing<false>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);
void WriteParticleVertex(ParticleVertexCommon& record, const ParticleEntryOrientedFacing<true>& entry, float fade,
                         float colorCorrection, const ParticleProperties* pProperties, bool angleFlag,
                         const Color& multipliers, float angle);

// A colour channel as a byte: clamped to [0, 1] (negative and NaN as 0), times 255, truncated.
uint32_t ParticleColorByte(float value);
