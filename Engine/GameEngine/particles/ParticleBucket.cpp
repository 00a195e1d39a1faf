#include "particles/ParticleBucket.h"

// Buckets are pushed at the head of their scene's render objects.
ParticleBucket::ParticleBucket(Scene* pScene) : RenderObjectInterface(pScene, kCategoryParticles, 2) {}

ParticleBucket::~ParticleBucket() = default;

void ParticleBucket::Render(const ParticleRenderViews*, void*, RenderFrame*) {}

void ParticleBucket::SpawnParticles(const ParticleSpawnRecord*, int32_t) {}

void ParticleBucket::RemoveEmitterParticles(ParticleEmitterState*) {}

bool ParticleBucket::GetNearestParticle(float, Vector3&, Vector3&)
{
    return false;
}

bool ParticleBucket::GetInterpolatedParticle(float, Vector3&, Vector3&)
{
    return false;
}
