#pragma once

// The records that name a guide to merge into another (StyleGuide::MergeIn): MergeInGuideInfo takes
// every class and the guide-level values; MergeInMoodInfo only the classes named in mMoodNames. The
// renaming members are carried for the tools; merging does not consult them.

#include "chore/StyleGuide.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"

class MergeInGuideInfo
{
public:
    MergeInGuideInfo() = default;
    MergeInGuideInfo(const MergeInGuideInfo&) = default;
    MergeInGuideInfo& operator=(const MergeInGuideInfo&) = default;
    virtual ~MergeInGuideInfo() = default;
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    Handle<StyleGuide> mhSrcGuide;
    bool mbRenameChoresAndAgents = false;
    bool mbRenameJoints = false;
    String mCurrentAgentName;
    String mNewAgentName;
    Map<String, String> mRemapInChoreName;
    Map<String, String> mRemapInJointName;
};

class MergeInMoodInfo : public MergeInGuideInfo
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    Set<String> mMoodNames;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<MergeInGuideInfo>)
{
    return "MergeInGuideInfo";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MergeInMoodInfo>)
{
    return "MergeInMoodInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<MergeInGuideInfo>();
template <>
MetaClassDescription* GetMetaClassDescription<MergeInMoodInfo>();
