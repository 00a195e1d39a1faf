#pragma once

// ActingOverridablePropOwner: the base of every acting object that carries overridable acting
// values (style guides, palette classes, palettes, accent palettes, resources). The values live in
// a property set of the owner's own, made on demand, whose single parent is the owner's owner's set,
// so that a value asked of a resource falls back through its palette, class and guide.
//
// Twelve keys have typed getters, with fixed defaults; a getter never writes into a parent, a setter
// makes the key in the owner's own set. Main thread only.

#include <cstdint>

#include "core/math/TRange.h"
#include "core/object/Flags.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "meta/TextAlignmentTypes.h"
#include "resources/Handle.h"

class PropertySet;
struct ResourceGroups;

// The tangent mode enumeration of keyframes as a described value ("Blending" of the acting values).
struct EnumeTangentModes : EnumBase
{
    int32_t mVal = 0;
};

// The overridable keys, made once from their texts.
namespace ActingKeys
{
const Symbol& Priority();
const Symbol& FadeTime();
const Symbol& PreDelay();
const Symbol& PostDelay();
const Symbol& ScaleRange();
const Symbol& Blending();
const Symbol& ContributionRange();
const Symbol& ResourceGroups();
const Symbol& StartOffsetRange();
const Symbol& TimeBetweenActionsMultiplierRange();
const Symbol& ContributionMultiplierRange();
const Symbol& ScaleMultiplierRange();
// Read once when a palette loads, then removed.
const Symbol& ValidityRange();
} // namespace ActingKeys

class ActingOverridablePropOwner : public WeakPointerID
{
public:
    // mSerializationFlags bit 0: the override set was absent or empty at the last save.
    static constexpr uint32_t kNoStoredOverrides = 0x1;
    static constexpr uint32_t kOverrideMarker = 0xBEEFF00D;

    ActingOverridablePropOwner() = default;
    explicit ActingOverridablePropOwner(const Handle<PropertySet>& hParent) : mhParentProps(hParent) {}
    // Copies the parent and, when the source has overrides, its key values into a set of its own.
    ActingOverridablePropOwner(const ActingOverridablePropOwner& other);
    ActingOverridablePropOwner& operator=(const ActingOverridablePropOwner&) = delete;
    // Hands the override set over; the source keeps none.
    ActingOverridablePropOwner(ActingOverridablePropOwner&& other) noexcept;
    ActingOverridablePropOwner& operator=(ActingOverridablePropOwner&& other) noexcept;
    virtual ~ActingOverridablePropOwner() = 0;
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    // Makes the set when there is none; attaches the parent when asked (unless empty or already a
    // parent). Nothing when the set exists.
    void EnsureOverridableValues(bool attachParent);
    void SetParentProps(const Handle<PropertySet>& hParent);
    Handle<PropertySet> GetOverridableValuesHandle();
    PropertySet* GetOverridableValues() const { return mpOverridableValues; }
    // The set goes back to its pool (the owner keeps its parent handle).
    void DeleteOverridableValues();
    void CreateOverridableKeys();

    // The target's overrides become a copy of the source's; the target's parent becomes `hParent`
    // when it is loaded, else its single former parent, else none.
    static void CopyOverridableValues(ActingOverridablePropOwner& source, ActingOverridablePropOwner& target,
                                      const Handle<PropertySet>& hParent);
    static void AssignOverridableValues(ActingOverridablePropOwner& target, ActingOverridablePropOwner& source);

    int32_t GetPriority();
    void SetPriority(int32_t value);
    float GetFadeTime();
    void SetFadeTime(float value);
    float GetPreDelay();
    void SetPreDelay(float value);
    float GetPostDelay();
    void SetPostDelay(float value);
    EnumeTangentModes GetBlending();
    void SetBlending(EnumeTangentModes value);

    // The value as found through the parents (made locally with its default when absent
    // everywhere); writes go through the setters, which make the key in this owner's own set.
    const TRange<float>* GetScaleRange();
    const TRange<float>* GetContributionRange();
    const TRange<float>* GetStartOffsetRange();
    const TRange<float>* GetTimeBetweenActionsMultiplierRange();
    const TRange<float>* GetContributionMultiplierRange();
    const TRange<float>* GetScaleMultiplierRange();
    const ::ResourceGroups* GetResourceGroups();
    void SetRange(Symbol key, const TRange<float>& value);

    Flags mSerializationFlags;
    PropertySet* mpOverridableValues = nullptr;
    Handle<PropertySet> mhParentProps;

private:
    template <class T>
    const T* FindOrCreateValue(Symbol key);
    template <class T>
    void SetLocalValue(Symbol key, const T& value);
};

// Removes the key from the set and from every set among its ancestors.
void RemoveKeyFromSetAndParents(PropertySet* pSet, Symbol key);

// Runs the owner's own second serialisation pass (its type's, else the default).
int32_t ActingOwnerSerializeComplete(MetaStream& stream, ActingOverridablePropOwner& owner);

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingOverridablePropOwner>)
{
    return "ActingOverridablePropOwner";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumeTangentModes>)
{
    return "EnumeTangentModes";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActingOverridablePropOwner>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumeTangentModes>();
