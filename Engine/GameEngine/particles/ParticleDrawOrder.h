#pragma once

// The draw order of one view: which particles of a bucket it draws and in what order. Particles of
// hidden emitters, of no emitter, and those outside their emitter's near and far fade limits are
// left out; the rest are listed with their view depth and a sort key, and sorted by descending key
// unless the bucket's sort mode is None:
//   strips (Strip, StripFacing): by age, youngest first when the bucket's emitter has no
//     constraint, oldest first otherwise (or without an emitter state);
//   ByDistance: farthest first; YoungestFirst, OldestFirst: by age; None or another value: key 0.
// Equal keys end in no defined order. One body per entry size (it reads only the common part).

#include <cstddef>
#include <cstdint>

class ParticleBucket;
struct ParticleEntryCommon;
struct ParticleGeometryJobParams;

struct ParticleDrawRecord
{
    int32_t miEntryIndex;
    float mViewDepth;
    float mSortKey;
};

// Lists the count entries from pEntries (entries of EntrySize bytes, the bucket's) into pOut, which
// has room for count records; returns how many it wrote.
template <size_t EntrySize>
uint32_t BuildParticleDrawOrder(const ParticleGeometryJobParams& params, const ParticleBucket& bucket,
                                const ParticleEntryCommon* pEntries, ParticleDrawRecord* pOut, uint32_t count);

extern template uint32_t BuildParticleDrawOrder<104>(const ParticleGeometryJobParams&, const ParticleBucket&,
                                                     const ParticleEntryCommon*, ParticleDrawRecord*, uint32_t);
extern template uint32_t BuildParticleDrawOrder<160>(const ParticleGeometryJobParams&, const ParticleBucket&,
                                                     const ParticleEntryCommon*, ParticleDrawRecord*, uint32_t);
extern template uint32_t BuildParticleDrawOrder<176>(const ParticleGeometryJobParams&, const ParticleBucket&,
                                                     const ParticleEntryCommon*, ParticleDrawRecord*, uint32_t);

// Sorts records by descending key: a radix sort on the keys' bits (a total order, NaN included)
// with room from the thread's scratch memory, or a comparison sort on the same order without it.
void SortParticleDrawRecords(ParticleDrawRecord* pRecords, uint32_t count);
