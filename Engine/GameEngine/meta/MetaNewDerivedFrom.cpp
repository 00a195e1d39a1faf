#include "meta/MetaNewDerivedFrom.h"

void* NewDerivedFrom(MetaClassDescription* pType, const MetaClassDescription* pBase, void** ppWhole)
{
    *ppWhole = nullptr;
    if (pType == nullptr || pBase == nullptr || !pType->IsDerivedFrom(pBase))
        return nullptr;
    void* whole = pType->New();
    if (whole == nullptr)
        return nullptr;
    void* base = pType->CastToBase(whole, pBase);
    if (base == nullptr)
    {
        pType->Delete(whole);
        return nullptr;
    }
    *ppWhole = whole;
    return base;
}
