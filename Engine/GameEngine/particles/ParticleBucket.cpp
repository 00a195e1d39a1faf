#include "particles/ParticleBucket.h"

#include "particles/ParticleRenderViews.h"
#include "scene/Scene.h"
#include "scene/light/LightManager.h"
#include "scene/light/QXLightEnvGroupInstance.h"

// Buckets are pushed at the head of their scene's render objects.
ParticleBucket::ParticleBucket(Scene* pScene) : RenderObjectInterface(pScene, kCategoryParticles, 2) {}

ParticleBucket::~ParticleBucket()
{
    // A manager that is already gone took its lists with it.
    if (mpLightEnvAssignment != nullptr)
        if (LightManager* manager = mpScene != nullptr ? mpScene->GetLightManagerIfAny() : nullptr)
            mpLightEnvAssignment->Clear(*manager);
}

void ParticleBucket::RegisterLightEnvAssignment()
{
    const int32_t group = mKey.miEnvLightGroup;
    if (mpLightEnvAssignment != nullptr || group < 0 || group >= QXLightEnvGroupInstance::kGroupCount)
        return;
    LightManager* manager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    if (manager == nullptr)
        return;
    mpLightEnvAssignment = std::make_unique<QXLightEnvGroupInstance>();
    mpLightEnvAssignment->Register(*manager, group);
}

void ParticleBucket::Render(const ParticleRenderViews*, void*, RenderFrame*) {}

void ParticleBucket::Render(const RenderViewChain& views, uint64_t*, const RenderContext& context)
{
    // Without memory for the list the bucket still runs its per-frame operation, drawing nothing.
    Render(MakeParticleRenderViews(views, context), nullptr, nullptr);
    ClearRenderFlags();
}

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
