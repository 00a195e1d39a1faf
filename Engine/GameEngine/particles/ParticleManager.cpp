#include "particles/ParticleManager.h"

#include "particles/ParticleAffectorRegistry.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleBucketFactory.h"
#include "particles/ParticleDeviceTraits.h"
#include "particles/ParticleEmitter.h"

#include <algorithm>

namespace
{

ParticleBucket::ManagerLink& LinkOf(ParticleBucket* pBucket)
{
    return pBucket->GetManagerLink();
}

} // namespace

ParticleManager::~ParticleManager()
{
    // Emitters first: each detaches from its bucket while the buckets still exist.
    while (!mEmitters.empty())
    {
        ParticleEmitter* emitter = mEmitters.back();
        mEmitters.pop_back();
        emitter->LeaveManager();
    }
    while (ParticleBucket* bucket = mpHead)
    {
        RemoveBucket(bucket);
        delete bucket;
    }
    // After the buckets, which point at its affector groups.
    ReleaseParticleAffectorRegistry(this);
}

ParticleBucket* ParticleManager::NextBucket(ParticleBucket* pBucket)
{
    return LinkOf(pBucket).mpNext;
}

ParticleBucket* ParticleManager::GetBucket(const ParticleBucketKey& key)
{
    if (!key.mbUnique)
    {
        for (ParticleBucket* bucket = mpHead; bucket; bucket = NextBucket(bucket))
            if (bucket->mKey == key)
                return bucket;
    }
    ParticleBucket* bucket = CreateParticleBucket(key, this);
    if (bucket == nullptr)
        return nullptr;
    LinkOf(bucket).mpPrev = mpTail;
    LinkOf(bucket).mpNext = nullptr;
    if (mpTail)
        LinkOf(mpTail).mpNext = bucket;
    else
        mpHead = bucket;
    mpTail = bucket;
    ++mCount;
    return bucket;
}

bool ParticleManager::RemoveBucket(ParticleBucket* pBucket)
{
    ParticleBucket::ManagerLink& link = LinkOf(pBucket);
    if (pBucket == mpHead)
    {
        mpHead = link.mpNext;
        if (mpHead)
            LinkOf(mpHead).mpPrev = nullptr;
        else
            mpTail = nullptr;
    }
    else if (pBucket == mpTail)
    {
        mpTail = link.mpPrev;
        if (mpTail)
            LinkOf(mpTail).mpNext = nullptr;
        else
            mpHead = nullptr;
    }
    else
    {
        if (link.mpPrev == nullptr || link.mpNext == nullptr)
            return false;
        LinkOf(link.mpPrev).mpNext = link.mpNext;
        LinkOf(link.mpNext).mpPrev = link.mpPrev;
    }
    link.mpPrev = nullptr;
    link.mpNext = nullptr;
    --mCount;
    return true;
}

int32_t ParticleManager::GetLODLevel() const
{
    if (miFixedLODLevel >= 0)
        return miFixedLODLevel;
    switch (GetParticleDeviceTraits().mQualityLevel)
    {
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

void ParticleManager::AddEmitter(ParticleEmitter* pEmitter)
{
    if (pEmitter != nullptr && std::find(mEmitters.begin(), mEmitters.end(), pEmitter) == mEmitters.end())
        mEmitters.push_back(pEmitter);
}

void ParticleManager::RemoveEmitter(ParticleEmitter* pEmitter)
{
    const auto found = std::find(mEmitters.begin(), mEmitters.end(), pEmitter);
    if (found != mEmitters.end())
        mEmitters.erase(found);
}

void ParticleManager::Update(float step)
{
    // Affectors and the groups they changed (their arrays for this frame) come before the emitters;
    // the effect groups, which push overrides into their emitters' keys, follow them; the buckets
    // last.
    UpdateParticleAffectors(*this);
    UpdateEmitters(step);
    UpdateParticleVfxGroups(*this, step);
    DeleteFinishedBuckets();
}

void ParticleManager::UpdateEmitters(float step)
{
    // By index: an emitter's key callbacks may register or remove emitters while it updates.
    for (size_t i = 0; i < mEmitters.size(); ++i)
        mEmitters[i]->Update(step);
}

void ParticleManager::DeleteFinishedBuckets()
{
    for (ParticleBucket* bucket = mpHead; bucket;)
    {
        ParticleBucket* next = NextBucket(bucket);
        if (bucket->IsFinished())
        {
            RemoveBucket(bucket);
            delete bucket;
        }
        bucket = next;
    }
}
