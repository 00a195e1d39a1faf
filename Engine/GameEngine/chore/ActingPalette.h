#pragma once

// ActingPalette: a set of acting resources of one palette group of a class, with the timing of the
// actions it plays. Its resources are chosen at random without immediate repetition.

#include <cstdint>

#include "chore/ActingResource.h"
#include "core/text/String.h"
#include "meta/UID.h"

class ActingPaletteClass;

class ActingPalette : public ActingResourceOwner, public UID::Owner
{
public:
    struct EnumActiveDuring : EnumBase
    {
        int32_t mVal = 2; // 1 always, 2 talking, 3 listening
    };
    struct EnumEndRelativeTo : EnumBase
    {
        int32_t mVal = 1; // 1 beginning, 2 end, 3 transition
    };
    struct EnumEndOffsetRelativeTo : EnumBase
    {
        int32_t mVal = 1; // 1 langres, 2 mood, 3 both
    };
    struct EnumOverrun : EnumBase
    {
        int32_t mVal = 0; // 0 disallowed, 1 allowed
    };

    // mFlags bit 0: set by every save and every successful load.
    static constexpr uint32_t kSavedFlag = 0x1;

    ActingPalette() { InitDefaults(); }
    explicit ActingPalette(int32_t groupID)
    {
        InitDefaults();
        mGroupMembershipUID = groupID;
    }
    ~ActingPalette() override = default;
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // The constructor defaults, the first-action delay from the talking preferences.
    void InitDefaults();
    // The first-action delay from the preferences of the value's kind; unchanged without loaded
    // preferences, [0, 0] for a value that names no kind.
    void SetFirstActionDelayDefaults(EnumActiveDuring value);
    bool HasAvailableResource();
    void ClearResourceMarks();
    void MarkResourceChosen(int32_t index);
    // An unmarked resource at random (not the one chosen last right after the marks were cleared);
    // -1 for a palette without resources.
    int32_t PickRandomResourceIndex();

    // The target becomes a copy of the source with a new id from the class and new resources.
    static void CopyFrom(ActingPalette& source, ActingPalette& target, ActingPaletteClass* pClass,
                         const Handle<PropertySet>& hParent);

    TRange<float> mTimeBetweenActions{2.0f, 10.0f};
    String mName;
    TRange<float> mFirstActionDelayRange;
    TRange<float> mSpilloutBufPreRange;
    TRange<float> mSpilloutBufPostRange;
    TRange<float> mLatestStartOffsetRange;
    TRange<float> mValidIntensityRange{0.0f, 2.0f};
    EnumEndRelativeTo mFirstActionEndRel;
    EnumEndOffsetRelativeTo mEndOffsetRel;
    EnumEndOffsetRelativeTo mLatestStartOffsetRel;
    int32_t miLastResourceIndex = -1;
    EnumActiveDuring mActiveDuring;
    int32_t mGroupMembershipUID = -1;
    Flags mFlags;
    EnumOverrun mOverrunAllowed;
    EnumOverrun mMoodOverrunAllowed;
    bool mDisableAct = false;
    int32_t mJunket = 1;
};

// Palettes are owned by their class; Ptr counts nothing.
inline void PtrModifyRefCount(ActingPalette*, int) {}

// Reads a float preference through the preferences' parents; 0 when missing or of another type.
float ActingPreferenceFloat(PropertySet& prefs, const char* key);
// The loaded global preferences, or null.
PropertySet* LoadedGlobalPrefs();

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPalette>)
{
    return "ActingPalette";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPalette::EnumActiveDuring>)
{
    return "ActingPalette::EnumActiveDuring";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPalette::EnumEndRelativeTo>)
{
    return "ActingPalette::EnumEndRelativeTo";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPalette::EnumEndOffsetRelativeTo>)
{
    return "ActingPalette::EnumEndOffsetRelativeTo";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPalette::EnumOverrun>)
{
    return "ActingPalette::EnumOverrun";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActingPalette>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingPalette::EnumActiveDuring>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingPalette::EnumEndRelativeTo>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingPalette::EnumEndOffsetRelativeTo>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingPalette::EnumOverrun>();
