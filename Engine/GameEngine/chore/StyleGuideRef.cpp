// A StyleGuideRef is stored member-wise; data from before class ids (mPaletteClassIndex not -1) is
// converted to the id of the class at that index, else of the guide's default class, and the
// stream is marked converted.

#include "chore/StyleGuideRef.h"

#include <cstddef>

#include "chore/StyleGuideMapper.h"
#include "core/diag/ConsoleBase.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "streams/DArraySerialize.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

StyleGuide* LoadedStyleGuide(const Handle<StyleGuide>& hGuide)
{
    if (hGuide.IsEmpty())
        return nullptr;
    if (HandleObjectInfo* record = hGuide.GetHandleObjectInfo())
        record->EnsureLoaded();
    return hGuide.GetObject();
}

namespace
{
void ReportUnknownReferenceId(const Handle<StyleGuide>& hGuide, const char* what, int32_t id)
{
    const char* name = hGuide.GetObjectName().AsString();
    if (ConsoleBase* console = GetEngineConsole())
        console->Printf("Style guide \"%s\" has no %s %d\n", name != nullptr ? name : "", what, id);
}
} // namespace

void StyleGuideRef::SetStyleGuide(const Handle<StyleGuide>& hGuide)
{
    mhStyleGuide = hGuide;
    if (StyleGuide* guide = LoadedStyleGuide(mhStyleGuide))
    {
        ActingPaletteClass* fallback = guide->GetDefaultPaletteClass();
        SetPaletteClassUID(fallback != nullptr ? fallback->miUniqueID : -1);
    }
}

void StyleGuideRef::SetPaletteClassUID(int32_t id)
{
    mPaletteClassUID = id;
    if (id == -1)
        return;
    StyleGuide* guide = LoadedStyleGuide(mhStyleGuide);
    if (guide == nullptr || guide->FindPaletteClassByID(id) != nullptr)
        return;
    ReportUnknownReferenceId(mhStyleGuide, "palette class", id);
    mPaletteClassUID = -1;
}

void StyleGuideRef::SetPaletteClassGroupUID(int32_t id)
{
    mPaletteClassGroupUID = id;
    if (id == -1)
        return;
    StyleGuide* guide = LoadedStyleGuide(mhStyleGuide);
    ActingPaletteClass* owner = guide != nullptr ? guide->FindPaletteClassByID(mPaletteClassUID) : nullptr;
    if (owner == nullptr || owner->FindGroupByID(id) != nullptr)
        return;
    ReportUnknownReferenceId(mhStyleGuide, "palette group", id);
    mPaletteClassGroupUID = -1;
}

ActingPaletteClass* StyleGuideRef::GetPaletteClass() const
{
    StyleGuide* guide = LoadedStyleGuide(mhStyleGuide);
    return guide != nullptr ? guide->FindPaletteClassByID(mPaletteClassUID) : nullptr;
}

void StyleGuideRef::ResolvePaletteClass()
{
    if (mOverridden)
        return;
    StyleGuide* guide = LoadedStyleGuide(mhStyleGuide);
    if (guide == nullptr)
        return;
    const Handle<StyleGuide> hReplacement = GetStyleGuideOverride(mhStyleGuide);
    StyleGuide* replacement = LoadedStyleGuide(hReplacement);
    ActingPaletteClass* current = GetPaletteClass();
    if (replacement == nullptr || current == nullptr)
        return;
    ActingPaletteClass* target = nullptr;
    if (current == guide->GetDefaultPaletteClass())
        target = replacement->GetDefaultPaletteClass();
    else
    {
        for (int32_t i = 0; i < replacement->mPaletteClassPtrs.GetSize() && target == nullptr; ++i)
        {
            if (replacement->mPaletteClassPtrs[i]->mName.EqualsNoCase(current->mName))
                target = replacement->mPaletteClassPtrs[i];
        }
    }
    if (target == nullptr)
        return;
    mhStyleGuide = hReplacement;
    SetPaletteClassUID(target->miUniqueID);
    mOverridden = true;
}

namespace
{
int32_t StyleGuideRefSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* ref = static_cast<StyleGuideRef*>(pObj);
    if (stream == nullptr || ref == nullptr)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed || ref->mPaletteClassIndex == -1)
        return result;
    if (StyleGuide* guide = LoadedStyleGuide(ref->mhStyleGuide))
    {
        const int32_t index = ref->mPaletteClassIndex;
        if (index >= 0 && index < guide->mPaletteClassPtrs.GetSize())
            ref->mPaletteClassUID = guide->mPaletteClassPtrs[index]->miUniqueID;
        else if (ActingPaletteClass* fallback = guide->GetDefaultPaletteClass())
            ref->mPaletteClassUID = fallback->miUniqueID;
    }
    ref->mPaletteClassIndex = -1;
    stream->SetStreamFlag(eMetaStreamFlag_Converted);
    return eMetaOp_Succeed;
}

int32_t StyleGuideRefAnswersOne(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeStyleGuideRef(MetaClassDescription* d)
{
    using C = StyleGuideRef;
    static MetaMemberDescription sMembers[6];
    static MetaOperationDescription sOperations[2];
    BeginDescription<C>(d, "StyleGuideRef");
    AddMemberRows(d, sMembers,
                  {
                      {"mhStyleGuide", offsetof(C, mhStyleGuide), &GetMetaClassDescription<Handle<StyleGuide>>},
                      {"mPaletteClassUID", offsetof(C, mPaletteClassUID), &GetMetaClassDescription<int32_t>},
                      {"mPaletteClassGroupUID", offsetof(C, mPaletteClassGroupUID), &GetMetaClassDescription<int32_t>},
                      {"mOverridden", offsetof(C, mOverridden), &GetMetaClassDescription<bool>,
                       MetaMemberDescription::eFlag_Flag20},
                      {"mPaletteClassIndex", offsetof(C, mPaletteClassIndex), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_Flag20},
                      {"mPalettesUsed", offsetof(C, mPalettesUsed), &GetMetaClassDescription<DArray<bool>>,
                       MetaMemberDescription::eFlag_Flag20},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &StyleGuideRefSerialize, nullptr},
                         {eMetaOpId_NoName4, &StyleGuideRefAnswersOne, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(StyleGuideRef, &DescribeStyleGuideRef)
