#pragma once

// The segment count of a strip: "Emitter - Strip Sub-divisons" times the LOD division scale,
// rounded to the nearest whole number with halves up. The geometry job, the vertex reservation
// and the primitive count must agree on it, so all of them take it from here.

#include <cstdint>

// A count this large already looks smooth; beyond it a strip would only cost vertices.
constexpr uint32_t kMaxParticleStripSegments = 64;

// The rounded product; 0 (the plain strip) for a product below 1, NaN or infinity included,
// kMaxParticleStripSegments at most.
uint32_t ComputeParticleStripSegments(int32_t subdivisions, float divisionScale);

// Vertices of a segmented strip of count records: two per sample, (count - 1)(s + 1) + 1 samples;
// two per record for the plain strip (segments 0); 0 below two records.
int64_t ParticleStripVertexCount(uint32_t count, uint32_t segments);
