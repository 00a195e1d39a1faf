#include "particles/ParticleLODKeyDescription.h"

#include <cstddef>
#include <cstdio>

#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "particles/ParticleEmitterState.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr int32_t kParticleLODKeyPosition = 131;

ParticleLODKey& LODKeyOf(void* pObj)
{
    return *static_cast<ParticleLODKey*>(pObj);
}

// A key has no text form: the answer is a failure and the text is left as it was.
int32_t ParticleLODKeyToString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

// "count division life": every scale not given reads as 0, but a text that gives none of them
// fails and leaves the key as it was.
int32_t ParticleLODKeyFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const String* text = static_cast<const String*>(pUserData);
    if (pObj == nullptr || text == nullptr)
        return eMetaOp_Fail;
    float scales[3] = {0.0f, 0.0f, 0.0f};
    if (std::sscanf(text->c_str(), "%f %f %f", &scales[0], &scales[1], &scales[2]) < 1)
        return eMetaOp_Fail;
    ParticleLODKey& key = LODKeyOf(pObj);
    key.mCountScale = scales[0];
    key.mDivisionScale = scales[1];
    key.mLifeScale = scales[2];
    return eMetaOp_Succeed;
}

// Exact equality of the three scales (a NaN equals nothing).
int32_t ParticleLODKeyEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || record == nullptr || record->mpOther == nullptr)
        return eMetaOp_Fail;
    const ParticleLODKey& a = LODKeyOf(pObj);
    const ParticleLODKey& b = LODKeyOf(record->mpOther);
    record->mbEqual =
        a.mCountScale == b.mCountScale && a.mDivisionScale == b.mDivisionScale && a.mLifeScale == b.mLifeScale;
    return eMetaOp_Succeed;
}

int32_t ParticleLODKeySerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                void* pUserData)
{
    return MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData) == eMetaOp_Succeed ? eMetaOp_Succeed
                                                                                              : eMetaOp_Fail;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeParticleLODKey(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[4];
    constexpr auto kFloat = &GetMetaClassDescription<float>;
    BeginDescription<ParticleLODKey>(d, "ParticleLODKey");
    AddMemberRows(d, sMembers,
                  {
                      {"mCountScale", offsetof(ParticleLODKey, mCountScale), kFloat},
                      {"mDivisionScale", offsetof(ParticleLODKey, mDivisionScale), kFloat},
                      {"mLifeScale", offsetof(ParticleLODKey, mLifeScale), kFloat},
                  });
    AddOperationRows(d, sOperations,
                     {{eMetaOpId_ToString, &ParticleLODKeyToString, nullptr},
                      {eMetaOpId_Serialize, &ParticleLODKeySerialize, nullptr},
                      {eMetaOpId_FromString, &ParticleLODKeyFromString, nullptr},
                      {eMetaOpId_Equivalence, &ParticleLODKeyEquivalence, nullptr}});
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kParticleLODKeyGetters[] = {
    {kParticleLODKeyPosition, &DescribeMetaType<ParticleLODKey>},
};
} // namespace

META_DESCRIPTION_GETTER(ParticleLODKey, &DescribeParticleLODKey)

void RegisterParticleLODKeyType()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kParticleLODKeyGetters);
    RegisterMetaTypes();
}
