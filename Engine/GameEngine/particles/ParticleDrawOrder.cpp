#include "particles/ParticleDrawOrder.h"

#include <algorithm>
#include <cstring>

#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleEntry.h"
#include "particles/ParticleGeometryJobParams.h"

namespace
{

// An unsigned key whose ascending order is the float's descending order, for every bit pattern.
uint32_t DescendingDrawKey(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof(bits));
    const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return ~ascending;
}

void ComparisonSortDrawRecords(ParticleDrawRecord* pRecords, uint32_t count)
{
    std::sort(pRecords, pRecords + count, [](const ParticleDrawRecord& a, const ParticleDrawRecord& b) {
        return DescendingDrawKey(a.mSortKey) < DescendingDrawKey(b.mSortKey);
    });
}

constexpr uint32_t kDrawOrderRadixMinimum = 64;

} // namespace

void SortParticleDrawRecords(ParticleDrawRecord* pRecords, uint32_t count)
{
    if (count < 2)
        return;
    if (count < kDrawOrderRadixMinimum)
    {
        ComparisonSortDrawRecords(pRecords, count);
        return;
    }
    ScopedThreadValue scratch;
    auto* pSpare = static_cast<ParticleDrawRecord*>(
        ThreadTempAlloc(sizeof(ParticleDrawRecord) * count, alignof(ParticleDrawRecord)));
    if (pSpare == nullptr)
    {
        ComparisonSortDrawRecords(pRecords, count);
        return;
    }
    // Four passes of eight bits, least significant first; a pass whose digit is the same for every
    // record moves nothing and is skipped.
    uint32_t histograms[4][256] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = DescendingDrawKey(pRecords[i].mSortKey);
        for (int pass = 0; pass < 4; ++pass)
            ++histograms[pass][(key >> (pass * 8)) & 0xFFu];
    }
    ParticleDrawRecord* pFrom = pRecords;
    ParticleDrawRecord* pTo = pSpare;
    for (int pass = 0; pass < 4; ++pass)
    {
        uint32_t* histogram = histograms[pass];
        if (histogram[(DescendingDrawKey(pFrom[0].mSortKey) >> (pass * 8)) & 0xFFu] == count)
            continue;
        uint32_t offset = 0;
        for (uint32_t digit = 0; digit < 256; ++digit)
        {
            const uint32_t n = histogram[digit];
            histogram[digit] = offset;
            offset += n;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t digit = (DescendingDrawKey(pFrom[i].mSortKey) >> (pass * 8)) & 0xFFu;
            pTo[histogram[digit]++] = pFrom[i];
        }
        std::swap(pFrom, pTo);
    }
    if (pFrom != pRecords)
        std::memcpy(pRecords, pFrom, sizeof(ParticleDrawRecord) * count);
}

template <size_t EntrySize>
uint32_t BuildParticleDrawOrder(const ParticleGeometryJobParams& params, const ParticleBucket& bucket,
                                const ParticleEntryCommon* pEntries, ParticleDrawRecord* pOut, uint32_t count)
{
    float ageWeight = 0.0f;
    float depthWeight = 0.0f;
    const int32_t sortMode = bucket.mKey.mSortMode;
    if (bucket.mKey.IsStrip())
    {
        const ParticleEmitterState* pOwn = bucket.mKey.mpEmitterState;
        ageWeight = pOwn != nullptr && pOwn->mConstraintType == eEmitterConstraintType_None ? -1.0f : 1.0f;
    }
    else if (sortMode == eParticleSortMode_ByDistance)
        depthWeight = 1.0f;
    else if (sortMode == eParticleSortMode_YoungestFirst)
        ageWeight = -1.0f;
    else if (sortMode == eParticleSortMode_OldestFirst)
        ageWeight = 1.0f;

    const float(&m)[4][4] = params.mViewMatrix.m;
    const char* pBytes = reinterpret_cast<const char*>(pEntries);
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& entry = *reinterpret_cast<const ParticleEntryCommon*>(pBytes + static_cast<size_t>(i) * EntrySize);
        const ParticleEmitterState* pState = entry.mpEmitterState;
        // An entry without a state has no emitter to draw it for.
        if (pState == nullptr || !pState->mbVisible)
            continue;
        const Vector3& p = entry.mPosition;
        const float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
        const float depth = entry.mSize - z;
        if (!(depth > pState->mFadeNearEnd && depth < pState->mFadeFarEnd))
            continue;
        pOut[n].miEntryIndex = static_cast<int32_t>(i);
        pOut[n].mViewDepth = depth;
        pOut[n].mSortKey = ageWeight * entry.mAge + depth * depthWeight;
        ++n;
    }
    if (sortMode != eParticleSortMode_None)
        SortParticleDrawRecords(pOut, n);
    return n;
}

template uint32_t BuildParticleDrawOrder<104>(const ParticleGeometryJobParams&, const ParticleBucket&,
                                              const ParticleEntryCommon*, ParticleDrawRecord*, uint32_t);
template uint32_t BuildParticleDrawOrder<160>(const ParticleGeometryJobParams&, const ParticleBucket&,
                                              const ParticleEntryCommon*, ParticleDrawRecord*, uint32_t);
template uint32_t BuildParticleDrawOrder<176>(const ParticleGeometryJobParams&, const ParticleBucket&,
                                              const ParticleEntryCommon*, ParticleDrawRecord*, uint32_t);
