#include "chore/StyleGuideMergeInfo.h"

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"

void StyleGuide::MergeIn(MergeInGuideInfo& info)
{
    if (HandleObjectInfo* record = info.mhSrcGuide.GetHandleObjectInfo())
        record->EnsureLoaded();
    StyleGuide* source = info.mhSrcGuide.IsEmpty() ? nullptr : info.mhSrcGuide.GetObject();
    if (source == nullptr || source == this)
        return;
    MetaClassDescription* kind = info.GetMetaClassDescription();
    auto* moods = kind == ::GetMetaClassDescription<MergeInMoodInfo>() ? static_cast<MergeInMoodInfo*>(&info) : nullptr;
    if (kind == ::GetMetaClassDescription<MergeInGuideInfo>())
    {
        CopyOverridableValues(*source, *this, Handle<PropertySet>());
        mDefPaletteClassID = source->mDefPaletteClassID;
        mbGeneratesLookAts = source->mbGeneratesLookAts;
    }
    const Handle<PropertySet> hSourceSet = source->GetOverridableValuesHandle();
    ActingPaletteClass* sourceDefault = source->GetDefaultPaletteClass();
    for (int32_t i = 0; i < source->mPaletteClassPtrs.GetSize(); ++i)
    {
        ActingPaletteClass* from = source->mPaletteClassPtrs[i];
        if (moods != nullptr && moods->mMoodNames.find(from->mName) == moods->mMoodNames.end())
            continue;
        const bool wasDefault = from == sourceDefault;
        ActingPaletteClass* added = AddPaletteClass(wasDefault);
        if (added == nullptr)
            continue;
        const bool madeDefault = wasDefault && mDefPaletteClassID == added->miUniqueID;
        ActingPaletteClass::CopyFrom(*from, *added, *this, hSourceSet);
        if (madeDefault)
            mDefPaletteClassID = added->miUniqueID;
    }
}

MetaClassDescription* MergeInGuideInfo::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<MergeInGuideInfo>();
}

MetaClassDescription* MergeInMoodInfo::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<MergeInMoodInfo>();
}

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeMergeInGuideInfo(MetaClassDescription* d)
{
    using C = MergeInGuideInfo;
    static MetaMemberDescription sMembers[7];
    BeginDescription<C>(d, "MergeInGuideInfo");
    AddMemberRows(
        d, sMembers,
        {
            {"mhSrcGuide", offsetof(C, mhSrcGuide), &GetMetaClassDescription<Handle<StyleGuide>>},
            {"mbRenameChoresAndAgents", offsetof(C, mbRenameChoresAndAgents), &GetMetaClassDescription<bool>},
            {"mbRenameJoints", offsetof(C, mbRenameJoints), &GetMetaClassDescription<bool>},
            {"mCurrentAgentName", offsetof(C, mCurrentAgentName), &GetMetaClassDescription<String>},
            {"mNewAgentName", offsetof(C, mNewAgentName), &GetMetaClassDescription<String>},
            {"mRemapInChoreName", offsetof(C, mRemapInChoreName), &GetMetaClassDescription<Map<String, String>>},
            {"mRemapInJointName", offsetof(C, mRemapInJointName), &GetMetaClassDescription<Map<String, String>>},
        });
}

void DescribeMergeInMoodInfo(MetaClassDescription* d)
{
    using C = MergeInMoodInfo;
    static MetaMemberDescription sMembers[2];
    BeginDescription<C>(d, "MergeInMoodInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_MergeInGuideInfo", BaseOffset<C, MergeInGuideInfo>(),
                       &GetMetaClassDescription<MergeInGuideInfo>, MetaMemberDescription::eFlag_BaseClass},
                      {"mMoodNames", offsetof(C, mMoodNames), &GetMetaClassDescription<Set<String>>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(MergeInGuideInfo, &DescribeMergeInGuideInfo)
META_DESCRIPTION_GETTER(MergeInMoodInfo, &DescribeMergeInMoodInfo)
