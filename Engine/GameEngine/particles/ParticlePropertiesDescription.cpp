// The stored form of the "particle" resource: ParticleProperties member by member, its animations
// by name and samples, the samples as a count and then twelve floats each.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "core/diag/Diagnostics.h"
#include "meta/ContainerInstantiations.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "particles/ParticleProperties.h"
#include "resources/HandleTypeSupport.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

template struct MetaTypeDescriber<DCArray<ParticleProperties::Animation>>;

namespace
{
constexpr int32_t kParticleSampleFloats = 12;
constexpr uint32_t kParticleSampleBytes = kParticleSampleFloats * sizeof(float);

// The count, then each sample's twelve floats. A read whose count is negative or larger than the
// bytes left can hold keeps no samples and fails.
int32_t SerializeParticlePropertySamples(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* samples = static_cast<ParticlePropertySamples*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (samples == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    int32_t count = samples->GetSampleCount();
    stream->SerializeInt32(&count);
    if (stream->IsRead())
    {
        samples->mSamples.clear();
        if (count < 0 || !stream->CountFits(count, kParticleSampleBytes))
            return RefuseDataWith(eMetaOp_Fail, "Particle", "%d property samples do not fit in the bytes left", count);
        samples->mSamples.resize(static_cast<size_t>(count));
    }
    for (ParticlePropertySample& sample : samples->mSamples)
        for (float& value : sample.mValues)
            stream->SerializeFloat(&value);
    return eMetaOp_Succeed;
}

void DescribeParticlePropertySamples(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[1];
    BeginDescription<ParticlePropertySamples>(d, "ParticlePropertySamples");
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeParticlePropertySamples, nullptr}});
}

void DescribeParticlePropertiesAnimation(MetaClassDescription* d)
{
    using A = ParticleProperties::Animation;
    static MetaMemberDescription sMembers[2];
    BeginDescription<A>(d, "ParticleProperties::Animation");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(A, mName), &GetMetaClassDescription<Symbol>},
                      {"mSamples", offsetof(A, mSamples), &GetMetaClassDescription<ParticlePropertySamples>},
                  });
#pragma GCC diagnostic pop
}

void DescribeParticleProperties(MetaClassDescription* d)
{
    using P = ParticleProperties;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<P>(d, "ParticleProperties", MetaClassDescription::eFlag_RenderResource);
    d->mpExt = "particle";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mAnimations", offsetof(P, mAnimations), &GetMetaClassDescription<DCArray<ParticleProperties::Animation>>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr}});
}

void DescribeParticlePropertiesHandle()
{
    GetMetaClassDescription<Handle<ParticleProperties>>();
    RegisterCreateAnimMixerOp<ParticleProperties>();
}

constexpr int32_t kParticlePropertiesHandlePosition = 1;
const MetaRegistrationRow kParticlePropertiesGroups[] = {
    {kParticlePropertiesHandlePosition, &DescribeParticlePropertiesHandle},
};
} // namespace

META_DESCRIPTION_GETTER(ParticlePropertySamples, &DescribeParticlePropertySamples)
META_DESCRIPTION_GETTER(ParticleProperties::Animation, &DescribeParticlePropertiesAnimation)
META_DESCRIPTION_GETTER(ParticleProperties, &DescribeParticleProperties)

void RegisterParticlePropertiesTypes()
{
    static const ContainerDescriptionGetter kGetters[] = {
        &GetMetaClassDescription<DCArray<ParticleProperties::Animation>>,
    };
    RegisterContainerDescriptions(kGetters, sizeof(kGetters) / sizeof(kGetters[0]));
    STREAM_CONTAINER_SERIALIZE(DCArray<ParticleProperties::Animation>)
    GetMetaClassDescription<ParticleProperties>();
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kParticlePropertiesGroups);
    RegisterMetaTypes();
}
