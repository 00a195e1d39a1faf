#include "particles/ParticleBucketFactory.h"

#include <array>
#include <new>
#include <utility>

#include "particles/ParticleAffectorRegistry.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleManager.h"
#include "render/ParticleSprite.h"

namespace
{

using ParticleBucketConstructor = ParticleBucket* (*)(Scene* pScene, bool pointFlag);

template <int N>
ParticleBucket* ConstructParticleBucket(Scene* pScene, bool pointFlag)
{
    return new (std::nothrow) ParticleBucketImpl<N>(pScene, pointFlag);
}

template <int... N>
constexpr std::array<ParticleBucketConstructor, sizeof...(N)>
MakeParticleBucketConstructors(std::integer_sequence<int, N...>)
{
    return {&ConstructParticleBucket<N>...};
}

constexpr std::array<ParticleBucketConstructor, 32> kParticleBucketConstructors =
    MakeParticleBucketConstructors(std::make_integer_sequence<int, 32>());

bool HasCapability(const ParticleDeviceTraits& device, int32_t bit)
{
    return (device.mCapabilityWord & (1u << bit)) != 0;
}

} // namespace

int32_t ComputeParticleFeatureMask(const ParticleBucketKey& key, const ParticleDeviceTraits& device)
{
    const int32_t type = key.mGeometryType;
    int32_t mask = 0;
    if (!HasCapability(device, kParticleCapabilityVertexTexture))
        mask |= eParticleFeature_CpuSampling;
    if (type == eParticleGeometry_Streak || type == eParticleGeometry_StripFacing || key.mbPPFaceDirection)
        mask |= eParticleFeature_Facing;
    if (type == eParticleGeometry_Quad || type == eParticleGeometry_Strip)
        mask |= eParticleFeature_Rotation3D;
    if (key.IsStrip())
        mask |= eParticleFeature_Strip;
    if (device.mbAtLeastLevel7 && key.mbLightingEnable)
        mask |= eParticleFeature_Lit;
    return mask;
}

bool ComputeParticlePointFlag(const ParticleBucketKey& key, const ParticleDeviceTraits& device)
{
    return HasCapability(device, kParticleCapabilityInstancedPoints) &&
           !(key.mGeometryType == eParticleGeometry_Quad && key.mbTwist) && !key.IsStrip();
}

ParticleBucket* CreateParticleBucket(const ParticleBucketKey& key, ParticleManager* pManager)
{
    const ParticleDeviceTraits device = GetParticleDeviceTraits();
    const int32_t mask = ComputeParticleFeatureMask(key, device);
    Scene* scene = pManager != nullptr ? pManager->mpScene : nullptr;
    ParticleBucket* bucket = kParticleBucketConstructors[mask](scene, ComputeParticlePointFlag(key, device));
    if (bucket == nullptr)
        return nullptr;
    bucket->mpManager = pManager;
    bucket->mKey = key;
    // Every particle's quad is its size times the sheet's cell size, taken once here (the sheet
    // loads on first use); without a sheet the size stays as the bucket was made.
    if (const ParticleSprite* sprite = bucket->mKey.mhSprite.GetObject())
        bucket->mSpriteSize = sprite->mSpriteSize;
    if (pManager != nullptr)
        bucket->mpAffectorGroup = GetParticleAffectorGroup(*pManager, key.mParticleGroup);
    bucket->RegisterLightEnvAssignment();
    return bucket;
}
