#include "chore/ActingPalette.h"

#include <vector>

#include "chore/ActingPaletteClass.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "script/host/ScriptManagerState.h"

PropertySet* LoadedGlobalPrefs()
{
    Handle<PropertySet> hPrefs = GetGlobalPrefs();
    if (HandleObjectInfo* record = hPrefs.GetHandleObjectInfo())
        record->EnsureLoaded();
    return hPrefs.GetObject();
}

float ActingPreferenceFloat(PropertySet& prefs, const char* key)
{
    const float* value = prefs.GetKeyValue<float>(Symbol(key));
    return value != nullptr ? *value : 0.0f;
}

MetaClassDescription* ActingPalette::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ActingPalette>();
}

void ActingPalette::InitDefaults()
{
    mTimeBetweenActions = {2.0f, 10.0f};
    mName = "please enter palette name";
    mFirstActionDelayRange = {0.0f, 0.0f};
    mSpilloutBufPreRange = {0.0f, 0.0f};
    mSpilloutBufPostRange = {0.0f, 0.0f};
    mLatestStartOffsetRange = {0.0f, 0.0f};
    mValidIntensityRange = {0.0f, 2.0f};
    mFirstActionEndRel.mVal = 1;
    mEndOffsetRel.mVal = 1;
    mLatestStartOffsetRel.mVal = 1;
    miLastResourceIndex = -1;
    mActiveDuring.mVal = 2;
    mGroupMembershipUID = -1;
    mFlags = Flags();
    mOverrunAllowed.mVal = 0;
    mMoodOverrunAllowed.mVal = 0;
    mDisableAct = false;
    mJunket = 1;
    SetFirstActionDelayDefaults(mActiveDuring);
}

void ActingPalette::SetFirstActionDelayDefaults(EnumActiveDuring value)
{
    static constexpr const char* kDelayKeys[3][2] = {
        {"Default min delay for first always gesture", "Default max delay for first always gesture"},
        {"Default min delay for first talking gesture", "Default max delay for first talking gesture"},
        {"Default min delay for first listening gesture", "Default max delay for first listening gesture"},
    };
    PropertySet* prefs = LoadedGlobalPrefs();
    if (prefs == nullptr)
        return;
    if (value.mVal < 1 || value.mVal > 3)
    {
        mFirstActionDelayRange = {0.0f, 0.0f};
        return;
    }
    mFirstActionDelayRange.min = ActingPreferenceFloat(*prefs, kDelayKeys[value.mVal - 1][0]);
    mFirstActionDelayRange.max = ActingPreferenceFloat(*prefs, kDelayKeys[value.mVal - 1][1]);
}

bool ActingPalette::HasAvailableResource()
{
    for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
    {
        if (mResourcePtrs[i]->mResource.HasObject())
            return true;
    }
    return false;
}

void ActingPalette::ClearResourceMarks()
{
    for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
        mResourcePtrs[i]->mRuntimeFlags &= ~ActingResource::kChosenMark;
}

void ActingPalette::MarkResourceChosen(int32_t index)
{
    if (index < 0 || index >= mResourcePtrs.GetSize())
        return;
    mResourcePtrs[index]->mRuntimeFlags |= ActingResource::kChosenMark;
    miLastResourceIndex = index;
}

int32_t ActingPalette::PickRandomResourceIndex()
{
    const int32_t count = mResourcePtrs.GetSize();
    if (count == 0)
        return -1;
    std::vector<int32_t> unmarked;
    unmarked.reserve(static_cast<size_t>(count));
    for (int pass = 0; pass < 2; ++pass)
    {
        unmarked.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            if ((mResourcePtrs[i]->mRuntimeFlags & ActingResource::kChosenMark) == 0)
                unmarked.push_back(i);
        }
        if (static_cast<int32_t>(unmarked.size()) == count && count >= 2)
        {
            for (size_t i = 0; i < unmarked.size(); ++i)
            {
                if (unmarked[i] == miLastResourceIndex)
                {
                    unmarked.erase(unmarked.begin() + static_cast<long>(i));
                    break;
                }
            }
        }
        if (!unmarked.empty())
            break;
        ClearResourceMarks();
    }
    const uint32_t drawn = GetScriptRandomGenerator().Next();
    return unmarked[drawn % unmarked.size()];
}

namespace
{
// What copying a palette and an accent palette share: the overrides, a new id from the class, and
// the fields both kinds hold.
template <class Palette>
void CopyCommonPaletteFields(Palette& source, Palette& target, ActingPaletteClass* pClass,
                             const Handle<PropertySet>& hParent)
{
    ActingOverridablePropOwner::CopyOverridableValues(source, target, hParent);
    if (pClass != nullptr)
        target.miUniqueID = pClass->GetNextUniqueID(true);
    target.mName = source.mName;
    target.mActiveDuring = source.mActiveDuring;
    target.mGroupMembershipUID = source.mGroupMembershipUID;
    target.mValidIntensityRange = source.mValidIntensityRange;
}
} // namespace

void ActingPalette::CopyFrom(ActingPalette& source, ActingPalette& target, ActingPaletteClass* pClass,
                             const Handle<PropertySet>& hParent)
{
    CopyCommonPaletteFields(source, target, pClass, hParent);
    target.mTimeBetweenActions = source.mTimeBetweenActions;
    target.mFirstActionDelayRange = source.mFirstActionDelayRange;
    target.miLastResourceIndex = source.miLastResourceIndex;
    target.mSpilloutBufPreRange = source.mSpilloutBufPreRange;
    target.mSpilloutBufPostRange = source.mSpilloutBufPostRange;
    target.mLatestStartOffsetRange = source.mLatestStartOffsetRange;
    target.mFirstActionEndRel = source.mFirstActionEndRel;
    target.mEndOffsetRel = source.mEndOffsetRel;
    target.mLatestStartOffsetRel = source.mLatestStartOffsetRel;
    target.mMoodOverrunAllowed = source.mMoodOverrunAllowed;
    target.mOverrunAllowed = source.mOverrunAllowed;
    CopyResources(source, target);
}

MetaClassDescription* ActingAccentPalette::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ActingAccentPalette>();
}

void ActingAccentPalette::InitDefaults()
{
    mName = "please enter accent palette name";
    mStartOffsetRange = {0.0f, 0.0f};
    mValidIntensityRange = {0.0f, 2.0f};
    mRandomChance = 1.0f;
    mActiveDuring.mVal = 2;
    mGroupMembershipUID = -1;
    mFlags = Flags();
    if (PropertySet* prefs = LoadedGlobalPrefs())
    {
        mStartOffsetRange.min = ActingPreferenceFloat(*prefs, "Default min delay for first talking gesture");
        mStartOffsetRange.max = ActingPreferenceFloat(*prefs, "Default max delay for first talking gesture");
    }
}

void ActingAccentPalette::CopyFrom(ActingAccentPalette& source, ActingAccentPalette& target, ActingPaletteClass* pClass,
                                   const Handle<PropertySet>& hParent)
{
    CopyCommonPaletteFields(source, target, pClass, hParent);
    target.mStartOffsetRange = source.mStartOffsetRange;
    target.mRandomChance = source.mRandomChance;
    CopyResources(source, target);
}
