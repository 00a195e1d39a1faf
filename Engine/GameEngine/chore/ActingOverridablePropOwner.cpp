#include "chore/ActingOverridablePropOwner.h"

#include <vector>

#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "scene/logic/ResourceGroups.h"

namespace ActingKeys
{
const Symbol& Priority()
{
    static const Symbol sKey("Priority");
    return sKey;
}
const Symbol& FadeTime()
{
    static const Symbol sKey("Fade Time");
    return sKey;
}
const Symbol& PreDelay()
{
    static const Symbol sKey("Pre-Delay");
    return sKey;
}
const Symbol& PostDelay()
{
    static const Symbol sKey("Post-Delay");
    return sKey;
}
const Symbol& ScaleRange()
{
    static const Symbol sKey("Scale Range");
    return sKey;
}
const Symbol& Blending()
{
    static const Symbol sKey("Blending");
    return sKey;
}
const Symbol& ContributionRange()
{
    static const Symbol sKey("Contribution Range");
    return sKey;
}
const Symbol& ResourceGroups()
{
    static const Symbol sKey("Resource Groups");
    return sKey;
}
const Symbol& StartOffsetRange()
{
    static const Symbol sKey("Act Tuning Play Anim Or Chore- Start Offset Range");
    return sKey;
}
const Symbol& TimeBetweenActionsMultiplierRange()
{
    static const Symbol sKey("Act Tuning Play Anim Or Chore- Intensity- Time Between Actions Multiplier Range");
    return sKey;
}
const Symbol& ContributionMultiplierRange()
{
    static const Symbol sKey("Act Tuning Play Anim Or Chore- Intensity- Contribution Multiplier Range");
    return sKey;
}
const Symbol& ScaleMultiplierRange()
{
    static const Symbol sKey("Act Tuning Play Anim Or Chore- Intensity- Scale Multiplier Range");
    return sKey;
}
const Symbol& ValidityRange()
{
    static const Symbol sKey("Act Tuning Play Anim Or Chore- Intensity- Validity Range");
    return sKey;
}
} // namespace ActingKeys

namespace
{
PropertySet* NewPooledPropertySet()
{
    const MetaObjectFunctions* functions = ::GetMetaClassDescription<PropertySet>()->mpVTable;
    return functions != nullptr && functions->mpNew != nullptr ? static_cast<PropertySet*>(functions->mpNew())
                                                               : nullptr;
}

void AttachParentUnlessPresent(PropertySet* set, const Handle<PropertySet>& hParent)
{
    if (set == nullptr || hParent.IsEmpty() || set->IsMyParent(hParent, true))
        return;
    set->AddParent(hParent, false, true, false, false);
}
} // namespace

ActingOverridablePropOwner::ActingOverridablePropOwner(const ActingOverridablePropOwner& other)
    : WeakPointerID(other), mhParentProps(other.mhParentProps)
{
    if (other.mpOverridableValues == nullptr)
        return;
    EnsureOverridableValues(true);
    if (mpOverridableValues != nullptr)
        mpOverridableValues->ImportKeyValues(*other.mpOverridableValues, false, false, Handle<PropertySet>(), true);
}

ActingOverridablePropOwner::ActingOverridablePropOwner(ActingOverridablePropOwner&& other) noexcept
    : mSerializationFlags(other.mSerializationFlags), mpOverridableValues(other.mpOverridableValues),
      mhParentProps(std::move(other.mhParentProps))
{
    other.mpOverridableValues = nullptr;
}

ActingOverridablePropOwner& ActingOverridablePropOwner::operator=(ActingOverridablePropOwner&& other) noexcept
{
    if (this == &other)
        return *this;
    DeleteOverridableValues();
    mSerializationFlags = other.mSerializationFlags;
    mpOverridableValues = other.mpOverridableValues;
    other.mpOverridableValues = nullptr;
    mhParentProps = std::move(other.mhParentProps);
    return *this;
}

ActingOverridablePropOwner::~ActingOverridablePropOwner()
{
    DeleteOverridableValues();
}

void ActingOverridablePropOwner::DeleteOverridableValues()
{
    if (mpOverridableValues == nullptr)
        return;
    ::GetMetaClassDescription<PropertySet>()->mpVTable->mpDelete(mpOverridableValues);
    mpOverridableValues = nullptr;
}

void ActingOverridablePropOwner::EnsureOverridableValues(bool attachParent)
{
    if (mpOverridableValues != nullptr)
        return;
    mpOverridableValues = NewPooledPropertySet();
    if (attachParent)
        AttachParentUnlessPresent(mpOverridableValues, mhParentProps);
}

void ActingOverridablePropOwner::SetParentProps(const Handle<PropertySet>& hParent)
{
    if (mpOverridableValues != nullptr)
        mpOverridableValues->ClearParents(0);
    mhParentProps = hParent;
    AttachParentUnlessPresent(mpOverridableValues, mhParentProps);
}

Handle<PropertySet> ActingOverridablePropOwner::GetOverridableValuesHandle()
{
    EnsureOverridableValues(true);
    return mpOverridableValues != nullptr ? mpOverridableValues->GetHandle() : Handle<PropertySet>();
}

void ActingOverridablePropOwner::CreateOverridableKeys()
{
    EnsureOverridableValues(true);
    if (mpOverridableValues == nullptr)
        return;
    PropertySet& set = *mpOverridableValues;
    set.CreateKey(ActingKeys::Priority(), ::GetMetaClassDescription<int32_t>());
    set.CreateKey(ActingKeys::FadeTime(), ::GetMetaClassDescription<float>());
    set.CreateKey(ActingKeys::PreDelay(), ::GetMetaClassDescription<float>());
    set.CreateKey(ActingKeys::PostDelay(), ::GetMetaClassDescription<float>());
    set.CreateKey(ActingKeys::ScaleRange(), ::GetMetaClassDescription<TRange<float>>());
    set.CreateKey(ActingKeys::Blending(), ::GetMetaClassDescription<EnumeTangentModes>());
    set.CreateKey(ActingKeys::ContributionRange(), ::GetMetaClassDescription<TRange<float>>());
    set.CreateKey(ActingKeys::ResourceGroups(), ::GetMetaClassDescription<::ResourceGroups>());
    set.CreateKey(ActingKeys::StartOffsetRange(), ::GetMetaClassDescription<TRange<float>>());
    set.CreateKey(ActingKeys::TimeBetweenActionsMultiplierRange(), ::GetMetaClassDescription<TRange<float>>());
    set.CreateKey(ActingKeys::ContributionMultiplierRange(), ::GetMetaClassDescription<TRange<float>>());
    set.CreateKey(ActingKeys::ScaleMultiplierRange(), ::GetMetaClassDescription<TRange<float>>());
}

void ActingOverridablePropOwner::CopyOverridableValues(ActingOverridablePropOwner& source,
                                                       ActingOverridablePropOwner& target,
                                                       const Handle<PropertySet>& hParent)
{
    bool parentLoaded = false;
    if (HandleObjectInfo* record = hParent.GetHandleObjectInfo(); record != nullptr && !hParent.IsEmpty())
    {
        record->TouchFrame();
        record->EnsureLoaded();
        parentLoaded = hParent.GetObject() != nullptr;
    }
    std::vector<Handle<PropertySet>> candidates;
    if (parentLoaded)
        candidates.push_back(hParent);
    else if (target.mpOverridableValues != nullptr)
    {
        for (const PropertySet::ParentInfo& parent : target.mpOverridableValues->GetParentList())
            candidates.push_back(parent.mhParent);
    }
    else if (!target.mhParentProps.IsEmpty())
        candidates.push_back(target.mhParentProps);

    if (source.mpOverridableValues != nullptr)
    {
        target.EnsureOverridableValues(true);
        if (PropertySet* set = target.mpOverridableValues)
        {
            set->ClearParents(0);
            set->ClearKeys(true);
            set->ImportKeyValues(*source.mpOverridableValues, false, false, Handle<PropertySet>(), true);
            set->ClearParents(0);
        }
    }
    else
        target.DeleteOverridableValues();
    target.mhParentProps = Handle<PropertySet>();
    if (candidates.size() == 1)
        target.SetParentProps(candidates[0]);
}

void ActingOverridablePropOwner::AssignOverridableValues(ActingOverridablePropOwner& target,
                                                         ActingOverridablePropOwner& source)
{
    CopyOverridableValues(source, target, Handle<PropertySet>());
}

template <class T>
const T* ActingOverridablePropOwner::FindOrCreateValue(Symbol key)
{
    EnsureOverridableValues(true);
    if (mpOverridableValues == nullptr)
        return nullptr;
    PropertySet::KeyInfo* info = mpOverridableValues->FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (info == nullptr)
        return static_cast<const T*>(mpOverridableValues->CreateKey(key, ::GetMetaClassDescription<T>()));
    if (info->mValue.GetType() != ::GetMetaClassDescription<T>())
        return nullptr;
    return static_cast<const T*>(info->mValue.GetValuePtr());
}

template <class T>
void ActingOverridablePropOwner::SetLocalValue(Symbol key, const T& value)
{
    EnsureOverridableValues(true);
    if (mpOverridableValues == nullptr)
        return;
    PropertySet* owner = nullptr;
    if (PropertySet::KeyInfo* info = mpOverridableValues->FindKeyInfo(key, PropertySet::eFind_Create, &owner))
        info->SetValue(owner, &value, ::GetMetaClassDescription<T>());
}

namespace
{
// The value of the key through the owner's parents when it has type T, else the fallback.
template <class T>
T FindOverridable(ActingOverridablePropOwner& owner, Symbol key, T fallback)
{
    owner.EnsureOverridableValues(true);
    PropertySet* set = owner.mpOverridableValues;
    if (set == nullptr)
        return fallback;
    PropertySet::KeyInfo* info = set->FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetType() != ::GetMetaClassDescription<T>())
        return fallback;
    return *static_cast<const T*>(info->mValue.GetValuePtr());
}

constexpr int32_t kDefaultActingPriority = -9999;
constexpr float kDefaultActingFadeTime = 0.25f;
constexpr float kDefaultActingDelay = -9999.0f;
constexpr int32_t kDefaultActingBlending = 4;
} // namespace

int32_t ActingOverridablePropOwner::GetPriority()
{
    return FindOverridable<int32_t>(*this, ActingKeys::Priority(), kDefaultActingPriority);
}
void ActingOverridablePropOwner::SetPriority(int32_t value)
{
    SetLocalValue(ActingKeys::Priority(), value);
}
float ActingOverridablePropOwner::GetFadeTime()
{
    return FindOverridable<float>(*this, ActingKeys::FadeTime(), kDefaultActingFadeTime);
}
void ActingOverridablePropOwner::SetFadeTime(float value)
{
    SetLocalValue(ActingKeys::FadeTime(), value);
}
float ActingOverridablePropOwner::GetPreDelay()
{
    return FindOverridable<float>(*this, ActingKeys::PreDelay(), kDefaultActingDelay);
}
void ActingOverridablePropOwner::SetPreDelay(float value)
{
    SetLocalValue(ActingKeys::PreDelay(), value);
}
float ActingOverridablePropOwner::GetPostDelay()
{
    return FindOverridable<float>(*this, ActingKeys::PostDelay(), kDefaultActingDelay);
}
void ActingOverridablePropOwner::SetPostDelay(float value)
{
    SetLocalValue(ActingKeys::PostDelay(), value);
}
EnumeTangentModes ActingOverridablePropOwner::GetBlending()
{
    EnumeTangentModes fallback;
    fallback.mVal = kDefaultActingBlending;
    return FindOverridable<EnumeTangentModes>(*this, ActingKeys::Blending(), fallback);
}
void ActingOverridablePropOwner::SetBlending(EnumeTangentModes value)
{
    SetLocalValue(ActingKeys::Blending(), value);
}

const TRange<float>* ActingOverridablePropOwner::GetScaleRange()
{
    return FindOrCreateValue<TRange<float>>(ActingKeys::ScaleRange());
}
const TRange<float>* ActingOverridablePropOwner::GetContributionRange()
{
    return FindOrCreateValue<TRange<float>>(ActingKeys::ContributionRange());
}
const ::ResourceGroups* ActingOverridablePropOwner::GetResourceGroups()
{
    return FindOrCreateValue<::ResourceGroups>(ActingKeys::ResourceGroups());
}
const TRange<float>* ActingOverridablePropOwner::GetStartOffsetRange()
{
    return FindOrCreateValue<TRange<float>>(ActingKeys::StartOffsetRange());
}
const TRange<float>* ActingOverridablePropOwner::GetTimeBetweenActionsMultiplierRange()
{
    return FindOrCreateValue<TRange<float>>(ActingKeys::TimeBetweenActionsMultiplierRange());
}
const TRange<float>* ActingOverridablePropOwner::GetContributionMultiplierRange()
{
    return FindOrCreateValue<TRange<float>>(ActingKeys::ContributionMultiplierRange());
}
const TRange<float>* ActingOverridablePropOwner::GetScaleMultiplierRange()
{
    return FindOrCreateValue<TRange<float>>(ActingKeys::ScaleMultiplierRange());
}
void ActingOverridablePropOwner::SetRange(Symbol key, const TRange<float>& value)
{
    SetLocalValue(key, value);
}

void RemoveKeyFromSetAndParents(PropertySet* pSet, Symbol key)
{
    if (pSet == nullptr)
        return;
    pSet->RemoveKey(key);
    Set<Handle<PropertySet>, std::less<Handle<PropertySet>>> ancestors;
    pSet->GetParents(ancestors, true);
    for (const Handle<PropertySet>& hParent : ancestors)
    {
        if (HandleObjectInfo* record = hParent.GetHandleObjectInfo())
            record->EnsureLoaded();
        if (PropertySet* parent = hParent.GetObject())
            parent->RemoveKey(key);
    }
}
