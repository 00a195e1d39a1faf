// The description of StyleGuide (extension "style") and its operations:
//
//   members  Baseclass_UID::Generator, Baseclass_ActingOverridablePropOwner, mDefPaletteClassID,
//            mbGeneratesLookAts, mPaletteClassPtrs (not member-wise), mFlags, mPaletteClasses
//            (older by-value list), mDefPaletteClassIndex (older default by index)
//   then     int32 class count and the classes, each in its own stored form
//
// Reading converts the older forms, repairs ids below 1 and a default that names no class, and marks
// the stream converted when it did.

#include <cstddef>

#include "chore/ActingContainers.h"
#include "chore/ActingSerialization.h"
#include "chore/StyleGuide.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The fewest stored bytes of one palette class (its generator and id).
constexpr uint32_t kStoredClassMinimumBytes = 8;

void NoteGuideRepair(MetaStream& stream, const char* what)
{
    if (ConsoleBase* console = GetEngineConsole())
    {
        const char* name = stream.GetName().AsString();
        console->Printf("Style guide \"%s\": %s\n", name != nullptr ? name : "", what);
    }
    stream.SetStreamFlag(eMetaStreamFlag_Converted);
}

// Moves the older by-value classes into the pointer list, keeping their stored ids.
void ConvertByValueClasses(StyleGuide& guide)
{
    const Handle<PropertySet> hOwnSet = guide.GetOverridableValuesHandle();
    for (int32_t i = 0; i < guide.mPaletteClasses.GetSize(); ++i)
    {
        ActingPaletteClass* added = guide.AddPaletteClass(false);
        if (added == nullptr)
            continue;
        ActingPaletteClass::CopyFrom(guide.mPaletteClasses[i], *added, guide, hOwnSet);
        added->miUniqueID = guide.mPaletteClasses[i].miUniqueID;
    }
    while (guide.mPaletteClasses.GetSize() > 0)
        guide.mPaletteClasses.RemoveLast();
}

int32_t SerializeGuideClasses(MetaStream& stream, StyleGuide& guide, bool converted)
{
    MetaClassDescription* type = GetMetaClassDescription<ActingPaletteClass>();
    int32_t count = guide.mPaletteClassPtrs.GetSize();
    if (!stream.IsRead())
    {
        stream.SerializeInt32(&count);
        for (int32_t i = 0; i < guide.mPaletteClassPtrs.GetSize(); ++i)
        {
            const int32_t result =
                ActingPaletteClassSerialize(guide.mPaletteClassPtrs[i].Get(), type, nullptr, &stream);
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    if (converted)
        return eMetaOp_Succeed;
    stream.SerializeInt32(&count);
    if (count < 0 || !stream.CountFits(count, kStoredClassMinimumBytes))
        return RefuseDataWith(eMetaOp_Fail, "StyleGuide", "class count %d does not fit in the bytes left", count);
    const int32_t remembered = guide.GetNextUniqueID(true);
    if (!guide.mPaletteClassPtrs.AddCapacity(count))
        return eMetaOp_OutOfMemory;
    for (int32_t i = 0; i < count; ++i)
    {
        ActingPaletteClass* added = guide.AddPaletteClass(false);
        if (added == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = ActingPaletteClassSerialize(added, type, nullptr, &stream);
        if (result != eMetaOp_Succeed)
            return result;
    }
    guide.miNextUniqueID = remembered;
    return eMetaOp_Succeed;
}

int32_t StyleGuideSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* guide = static_cast<StyleGuide*>(pObj);
    if (stream == nullptr || guide == nullptr)
        return eMetaOp_Fail;
    if (!stream->IsRead())
        guide->mFlags.Set(StyleGuide::kClassesAfterMembers);
    int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    bool converted = false;
    if (!guide->mFlags.Test(StyleGuide::kClassesAfterMembers))
    {
        ConvertByValueClasses(*guide);
        converted = true;
    }
    guide->mFlags.Set(StyleGuide::kClassesAfterMembers);
    result = SerializeGuideClasses(*stream, *guide, converted);
    if (result != eMetaOp_Succeed)
        return result;
    DCArray<Ptr<ActingPaletteClass>>& classes = guide->mPaletteClassPtrs;
    for (int32_t i = 0; i < classes.GetSize(); ++i)
    {
        if (classes[i]->miUniqueID >= 1 && !IsUniqueIDTakenBefore(classes, i, classes[i]->miUniqueID))
            continue;
        classes[i]->miUniqueID = NextFreeUniqueID(*guide, classes);
    }
    if (guide->mDefPaletteClassIndex != -1)
    {
        if (guide->mDefPaletteClassIndex >= 0 && guide->mDefPaletteClassIndex < classes.GetSize())
            guide->mDefPaletteClassID = classes[guide->mDefPaletteClassIndex]->miUniqueID;
        else if (classes.GetSize() > 0)
        {
            guide->mDefPaletteClassID = classes[0]->miUniqueID;
            NoteGuideRepair(*stream, "the stored default class index names no class");
        }
        guide->mDefPaletteClassIndex = -1;
        converted = true;
    }
    if (classes.GetSize() > 0 && guide->GetDefaultPaletteClass() == nullptr)
    {
        guide->mDefPaletteClassID = classes[0]->miUniqueID;
        NoteGuideRepair(*stream, "the default class was missing");
    }
    if (converted)
        NoteGuideRepair(*stream, "converted from an older form");
    return eMetaOp_Succeed;
}

int32_t StyleGuideSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* guide = static_cast<StyleGuide*>(pObj);
    if (stream == nullptr || guide == nullptr)
        return eMetaOp_Fail;
    ActingOverridablePropOwner& props = *guide;
    const int32_t result =
        ActingOwnerSerializeCompleteOp(&props, GetMetaClassDescription<ActingOverridablePropOwner>(), nullptr, stream);
    const Handle<PropertySet> hOwnSet = guide->GetOverridableValuesHandle();
    for (int32_t i = 0; i < guide->mPaletteClassPtrs.GetSize(); ++i)
    {
        ActingPaletteClassSerializeComplete(guide->mPaletteClassPtrs[i].Get(), nullptr, nullptr, stream);
        guide->mPaletteClassPtrs[i]->SetParentProps(hOwnSet);
    }
    return result;
}

int32_t StyleGuideLoadDependents(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* guide = static_cast<StyleGuide*>(pObj);
    if (guide == nullptr)
        return eMetaOp_Fail;
    bool ok = true;
    for (int32_t i = 0; i < guide->mPaletteClassPtrs.GetSize(); ++i)
    {
        ActingPaletteClass* owner = guide->mPaletteClassPtrs[i].Get();
        const int32_t result = ActingPaletteClassLoadDependents(owner, nullptr, nullptr, pUserData);
        ok = ok && result == eMetaOp_Succeed;
        if (result != eMetaOp_Fail)
            continue;
        if (ConsoleBase* console = GetEngineConsole())
            console->Printf("\"%s\": Failed to load all dependant resources.\n", owner->mName.c_str());
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Guides are copied only with StyleGuide::CopyFrom; the description's copy makes an empty guide.
void ConstructEmptyStyleGuideCopy(void* pDest, const void*)
{
    if (pDest != nullptr)
        ::new (pDest) StyleGuide();
}

constexpr MetaObjectFunctions MakeStyleGuideFunctions()
{
    MetaObjectFunctions functions = MetaDetail::ObjectFunctionsOf<StyleGuide>::kTable;
    functions.mpCopyConstruct = &ConstructEmptyStyleGuideCopy;
    return functions;
}
constexpr MetaObjectFunctions kStyleGuideFunctions = MakeStyleGuideFunctions();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeStyleGuide(MetaClassDescription* d)
{
    using C = StyleGuide;
    static MetaMemberDescription sMembers[8];
    static MetaOperationDescription sOperations[3];
    BeginDescription(d, "StyleGuide", 0, static_cast<int32_t>(sizeof(C)), &kStyleGuideFunctions);
    d->mpExt = "style";
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_UID::Generator", BaseOffset<C, UID::Generator>(), &GetMetaClassDescription<UID::Generator>,
             MetaMemberDescription::eFlag_BaseClass},
            {"Baseclass_ActingOverridablePropOwner", BaseOffset<C, ActingOverridablePropOwner>(),
             &GetMetaClassDescription<ActingOverridablePropOwner>, MetaMemberDescription::eFlag_BaseClass},
            {"mDefPaletteClassID", offsetof(C, mDefPaletteClassID), &GetMetaClassDescription<int32_t>},
            {"mbGeneratesLookAts", offsetof(C, mbGeneratesLookAts), &GetMetaClassDescription<bool>},
            {"mPaletteClassPtrs", offsetof(C, mPaletteClassPtrs),
             &GetMetaClassDescription<DCArray<Ptr<ActingPaletteClass>>>, MetaMemberDescription::eFlag_NotSerialised},
            {"mFlags", offsetof(C, mFlags), &GetMetaClassDescription<Flags>},
            {"mPaletteClasses", offsetof(C, mPaletteClasses), &GetMetaClassDescription<DCArray<ActingPaletteClass>>,
             MetaMemberDescription::eFlag_Flag20},
            {"mDefPaletteClassIndex", offsetof(C, mDefPaletteClassIndex), &GetMetaClassDescription<int32_t>,
             MetaMemberDescription::eFlag_Flag20},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Load, &StyleGuideLoadDependents, nullptr},
                         {eMetaOpId_Serialize, &StyleGuideSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &StyleGuideSerializeComplete, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(StyleGuide, &DescribeStyleGuide)

MetaClassDescription* StyleGuide::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<StyleGuide>();
}
