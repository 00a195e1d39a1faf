// The description of AnimOrChore: its two handles as members, and the operations that convert,
// compare, parse, load and preload it through whichever clip it names.

#include <cstddef>

#include "animation/AnimOrChore.h"
#include "core/diag/ConsoleBase.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"

namespace
{

int32_t AnimOrChoreConvertFrom(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                               void* pUserData)
{
    auto* value = static_cast<AnimOrChore*>(pObj);
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (value == nullptr || from == nullptr || from->mpFrom == nullptr)
        return eMetaOp_Fail;
    if (from->mpFromDescription == GetMetaClassDescription<Handle<Animation>>())
    {
        value->SetAnimation(*static_cast<const Handle<Animation>*>(from->mpFrom));
        return eMetaOp_Succeed;
    }
    if (from->mpFromDescription == GetMetaClassDescription<Handle<Chore>>())
    {
        value->SetChore(*static_cast<const Handle<Chore>*>(from->mpFrom));
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pDescription, pContext, pUserData);
}

int32_t AnimOrChoreEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || record == nullptr || record->mpOther == nullptr)
        return eMetaOp_Fail;
    // The names too: a record made in memory has no address, and must not equal the empty value.
    const auto* a = static_cast<const AnimOrChore*>(pObj);
    const auto* b = static_cast<const AnimOrChore*>(record->mpOther);
    record->mbEqual = a->GetResourceAddress() == b->GetResourceAddress() && a->GetName() == b->GetName();
    return eMetaOp_Succeed;
}

// Data text: an address that would name an absolute file is refused and leaves the value empty.
int32_t AnimOrChoreFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* value = static_cast<AnimOrChore*>(pObj);
    const auto* text = static_cast<const String*>(pUserData);
    if (value == nullptr || text == nullptr)
        return eMetaOp_Fail;
    const ResourceAddress address = ResourceAddress::FromDataText(*text);
    if (address.IsEmpty())
    {
        value->Clear();
        return eMetaOp_Fail;
    }
    value->SetFromAddress(address, FindMetaClassDescriptionByExtension(text->Extension().c_str()));
    return eMetaOp_Succeed;
}

// Loads the named clip through its handle's load operation, reporting on the console what failed.
int32_t LoadNamedClip(HandleBase& handle, MetaClassDescription* pHandleType, void* pUserData)
{
    const int32_t result = PerformMetaOperation(&handle, pHandleType, nullptr, eMetaOpId_Load, nullptr, pUserData);
    if (result == 0)
    {
        String name;
        PerformMetaOperation(&handle, pHandleType, nullptr, eMetaOpId_GetName, &MetaOperation_GetName_Default, &name);
        if (ConsoleBase* console = GetEngineConsole())
            console->Printf("\"%s\": Failed to load all dependant resources.\n", name.c_str());
    }
    return result;
}

int32_t AnimOrChoreLoad(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* value = static_cast<AnimOrChore*>(pObj);
    if (value == nullptr)
        return eMetaOp_Fail;
    if (!value->mhAnim.GetObjectName().IsEmpty())
        return LoadNamedClip(value->mhAnim, GetMetaClassDescription<Handle<Animation>>(), pUserData);
    if (!value->mhChore.GetObjectName().IsEmpty())
        return LoadNamedClip(value->mhChore, GetMetaClassDescription<Handle<Chore>>(), pUserData);
    return eMetaOp_Succeed;
}

int32_t AnimOrChorePreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* value = static_cast<const AnimOrChore*>(pObj);
    const auto* request = static_cast<const MetaOperationPreloadReferences*>(pUserData);
    if (value == nullptr)
        return 0;
    return value->CanLoad(request != nullptr ? request->mPriority : 0.0f) ? 1 : 0;
}

void DescribeAnimOrChore(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[5];
    BeginDescription<AnimOrChore>(d, "AnimOrChore", 0x4);
    AddMemberRows(d, sMembers,
                  {
                      {"mhAnim", offsetof(AnimOrChore, mhAnim), &GetMetaClassDescription<Handle<Animation>>},
                      {"mhChore", offsetof(AnimOrChore, mhChore), &GetMetaClassDescription<Handle<Chore>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ConvertFrom, &AnimOrChoreConvertFrom, nullptr},
                         {eMetaOpId_Equivalence, &AnimOrChoreEquivalence, nullptr},
                         {eMetaOpId_FromString, &AnimOrChoreFromString, nullptr},
                         {eMetaOpId_Load, &AnimOrChoreLoad, nullptr},
                         {eMetaOpId_PreloadReferences, &AnimOrChorePreloadReferences, nullptr},
                     });
}

} // namespace

META_DESCRIPTION_GETTER(AnimOrChore, &DescribeAnimOrChore)
