#pragma once

// ActingAccentPalette: resources played as accents over a palette group, each with a chance.

#include <cstdint>

#include "chore/ActingResource.h"
#include "core/text/String.h"
#include "meta/UID.h"

class ActingPaletteClass;

class ActingAccentPalette : public ActingResourceOwner, public UID::Owner
{
public:
    struct EnumActiveDuring : EnumBase
    {
        int32_t mVal = 2; // 1 always, 2 talking, 3 listening
    };

    ActingAccentPalette() { InitDefaults(); }
    explicit ActingAccentPalette(int32_t groupID)
    {
        InitDefaults();
        mGroupMembershipUID = groupID;
    }
    ~ActingAccentPalette() override = default;
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // The constructor defaults, the start offset from the talking preferences.
    void InitDefaults();

    static void CopyFrom(ActingAccentPalette& source, ActingAccentPalette& target, ActingPaletteClass* pClass,
                         const Handle<PropertySet>& hParent);

    String mName;
    TRange<float> mStartOffsetRange;
    TRange<float> mValidIntensityRange{0.0f, 2.0f};
    float mRandomChance = 1.0f;
    EnumActiveDuring mActiveDuring;
    int32_t mGroupMembershipUID = -1;
    Flags mFlags;
};

inline void PtrModifyRefCount(ActingAccentPalette*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingAccentPalette>)
{
    return "ActingAccentPalette";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingAccentPalette::EnumActiveDuring>)
{
    return "ActingAccentPalette::EnumActiveDuring";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActingAccentPalette>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingAccentPalette::EnumActiveDuring>();
