// The description of Polar: three float members, the text form "r,theta,phi" both ways and an
// equivalence within 1e-6 per member.

#include "animation/Polar.h"

#include <cmath>
#include <cstddef>

#include "core/text/String.h"
#include "meta/IntrinsicOperations.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{

int32_t PolarToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* text = static_cast<String*>(pUserData);
    if (pObj == nullptr || text == nullptr)
        return eMetaOp_Fail;
    const Polar& p = *static_cast<const Polar*>(pObj);
    *text = String::Format("%f,%f,%f", static_cast<double>(p.mR), static_cast<double>(p.mTheta),
                           static_cast<double>(p.mPhi));
    return eMetaOp_Succeed;
}

int32_t PolarFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* text = static_cast<const String*>(pUserData);
    if (pObj == nullptr || text == nullptr)
        return eMetaOp_Fail;
    float values[3];
    ReadCommaSeparatedFloats(*text, values, 3);
    *static_cast<Polar*>(pObj) = Polar{values[0], values[1], values[2]};
    return eMetaOp_Succeed;
}

// Within 1e-6 per member, the bound included.
bool PolarMemberClose(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f;
}

int32_t PolarEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || record == nullptr || record->mpOther == nullptr)
        return eMetaOp_Fail;
    const Polar& a = *static_cast<const Polar*>(pObj);
    const Polar& b = *static_cast<const Polar*>(record->mpOther);
    record->mbEqual =
        PolarMemberClose(a.mR, b.mR) && PolarMemberClose(a.mTheta, b.mTheta) && PolarMemberClose(a.mPhi, b.mPhi);
    return eMetaOp_Succeed;
}

void DescribePolar(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[3];
    BeginDescription<Polar>(d, "Polar");
    AddMemberRows(d, sMembers,
                  {
                      {"mR", offsetof(Polar, mR), &GetMetaClassDescription<float>},
                      {"mTheta", offsetof(Polar, mTheta), &GetMetaClassDescription<float>},
                      {"mPhi", offsetof(Polar, mPhi), &GetMetaClassDescription<float>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ToString, &PolarToString, nullptr},
                         {eMetaOpId_FromString, &PolarFromString, nullptr},
                         {eMetaOpId_Equivalence, &PolarEquivalence, nullptr},
                     });
}

} // namespace

META_DESCRIPTION_GETTER(Polar, &DescribePolar)
