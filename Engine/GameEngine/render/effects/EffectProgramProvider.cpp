#include "render/effects/EffectProgramProvider.h"

#include "render/effects/QXEffectCache.h"

#include <memory>

namespace
{
std::unique_ptr<EffectProgramProvider> gpProvider;
} // namespace

void SetEffectProgramProvider(const EffectProgramProvider* provider)
{
    gpProvider = provider != nullptr ? std::make_unique<EffectProgramProvider>(*provider) : nullptr;
    QXEffectCache::NoteChange();
}

bool HasEffectProgramProvider()
{
    return gpProvider != nullptr;
}

QXEffectProgram* ProvideStubProgram(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                    int32_t quality, uint64_t materialKey)
{
    QXEffectCache* cache = QXEffectCache::Get();
    if (gpProvider == nullptr || cache == nullptr || effectType < 0 || effectType >= kEffectTypeCount)
        return nullptr;
    const EffectVariantKey key{staticSet, quality, materialKey};
    QXEffectVariantSet* set = cache->FindVariantSet(effectType, key, true);
    if (set == nullptr)
        return nullptr;
    if (QXEffectProgram* program = cache->FindProgramInSet(set, dynamicSet, false))
        return program;
    const EffectProgramStub& stub = gpProvider->mTypes[effectType];
    const EffectTypeDesc* desc = GetEffectTypeDesc(effectType);
    const bool compute = desc != nullptr && desc->mCategory == kEffectCategoryCompute;
    const uint32_t passes = stub.mPassCount > 255 ? 255 : stub.mPassCount;
    return cache->AddStubProgram(set, dynamicSet, passes, compute, stub.mParameterMask, stub.mGroupSize);
}
