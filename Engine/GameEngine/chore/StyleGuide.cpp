#include "chore/StyleGuide.h"

#include <new>

#include "properties/PropertySet.h"

namespace
{
constexpr const char* kUserPaletteClassName = "__uSeR_pAl_cLaSS___";

template <class T>
void SetGuideValue(StyleGuide& guide, Symbol key, const T& value)
{
    if (guide.mpOverridableValues != nullptr)
        guide.mpOverridableValues->SetKeyValue(key, value);
}

// The preference's value when it has type T, else the fallback.
template <class T>
T GuidePreference(PropertySet* prefs, const char* key, T fallback)
{
    const T* value = prefs != nullptr ? prefs->GetKeyValue<T>(Symbol(key)) : nullptr;
    return value != nullptr ? *value : fallback;
}

EnumeTangentModes GuideBlendingPreference(PropertySet* prefs)
{
    EnumeTangentModes blending;
    blending.mVal = 4;
    if (prefs == nullptr)
        return blending;
    PropertySet::KeyInfo* info =
        prefs->FindKeyInfo(Symbol("Auto-acted Animation Blending Default"), PropertySet::eFind_WithParents);
    MetaClassDescription* type = info != nullptr ? info->mValue.GetType() : nullptr;
    MetaClassDescription* wanted = GetMetaClassDescription<EnumeTangentModes>();
    const uint32_t interchangeable = MetaClassDescription::eFlag_ScriptEnum;
    if (type == wanted || (type != nullptr && (type->mFlags & interchangeable) && (wanted->mFlags & interchangeable)))
        blending.mVal = *static_cast<const int32_t*>(info->mValue.GetValuePtr());
    return blending;
}
} // namespace

StyleGuide::StyleGuide()
{
    CreateOverridableKeys();
    if (PropertySet* prefs = LoadedGlobalPrefs())
    {
        SetGuideValue(*this, ActingKeys::FadeTime(),
                      GuidePreference<float>(prefs, "Auto-acted Animation Fade Time Default", 0.25f));
        SetGuideValue(*this, ActingKeys::PreDelay(),
                      GuidePreference<float>(prefs, "Auto-acted Animation Pre-delay Default", 0.0f));
        SetGuideValue(*this, ActingKeys::PostDelay(),
                      GuidePreference<float>(prefs, "Auto-acted Animation Post-delay Default", 0.0f));
        SetGuideValue(*this, ActingKeys::Priority(),
                      GuidePreference<int32_t>(prefs, "Auto-acted Animation Priority Default", 30));
        SetGuideValue(*this, ActingKeys::Blending(), GuideBlendingPreference(prefs));
        SetGuideValue(*this, ActingKeys::ScaleRange(),
                      GuidePreference<TRange<float>>(prefs, "Auto-acted Animation Scale Range Default", {1.0f, 1.0f}));
        SetGuideValue(
            *this, ActingKeys::ContributionRange(),
            GuidePreference<TRange<float>>(prefs, "Auto-acted Contribution Scale Range Default", {1.0f, 1.0f}));
    }
    const TRange<float> unit{1.0f, 1.0f};
    SetGuideValue(*this, ActingKeys::TimeBetweenActionsMultiplierRange(), unit);
    SetGuideValue(*this, ActingKeys::ContributionMultiplierRange(), unit);
    SetGuideValue(*this, ActingKeys::ScaleMultiplierRange(), unit);
}

StyleGuide::~StyleGuide()
{
    DeleteClasses();
}

void StyleGuide::DeleteClasses()
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
        delete mPaletteClassPtrs[i].Detach();
    mPaletteClassPtrs.Truncate(0);
}

ActingPaletteClass* StyleGuide::AddPaletteClass(bool makeDefaultIfFirst)
{
    auto* added = new (std::nothrow) ActingPaletteClass();
    if (added == nullptr)
        return nullptr;
    if (mPaletteClassPtrs.Push(Ptr<ActingPaletteClass>(added)) == nullptr)
    {
        delete added;
        return nullptr;
    }
    added->miUniqueID = GetNextUniqueID(true);
    added->SetParentProps(GetOverridableValuesHandle());
    if (makeDefaultIfFirst && mPaletteClassPtrs.GetSize() == 1)
        mDefPaletteClassID = added->miUniqueID;
    return added;
}

ActingPaletteClass* StyleGuide::FindPaletteClassByID(int32_t id) const
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
    {
        if (mPaletteClassPtrs[i]->miUniqueID == id)
            return mPaletteClassPtrs[i].Get();
    }
    return nullptr;
}

ActingPaletteClass* StyleGuide::FindPaletteClass(const String& name) const
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
    {
        if (mPaletteClassPtrs[i]->mName.EqualsNoCase(name))
            return mPaletteClassPtrs[i].Get();
    }
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
    {
        const DCArray<String>& alternates = mPaletteClassPtrs[i]->mAlternateNames;
        for (int32_t a = 0; a < alternates.GetSize(); ++a)
        {
            if (alternates[a].EqualsNoCase(name))
                return mPaletteClassPtrs[i].Get();
        }
    }
    return nullptr;
}

ActingPaletteClass* StyleGuide::GetDefaultPaletteClass() const
{
    return FindPaletteClassByID(mDefPaletteClassID);
}

void StyleGuide::AppendText(String& out) const
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
        if (const ActingPaletteClass* paletteClass = mPaletteClassPtrs[i].Get())
        {
            out.append(paletteClass->mName);
            out.append(" ");
        }
    out.append("Default: ");
    if (const ActingPaletteClass* defaultClass = GetDefaultPaletteClass())
    {
        out.append(defaultClass->mName);
        out.append(" ");
    }
}

bool StyleGuide::SetDefaultPaletteClass(int32_t id)
{
    if (FindPaletteClassByID(id) == nullptr)
        return false;
    mDefPaletteClassID = id;
    return true;
}

void StyleGuide::RemovePaletteClass(int32_t id)
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize();)
    {
        if (mPaletteClassPtrs[i]->miUniqueID != id)
        {
            ++i;
            continue;
        }
        delete mPaletteClassPtrs[i].Detach();
        mPaletteClassPtrs.RemoveElement(i);
        if (id == mDefPaletteClassID)
            mDefPaletteClassID = mPaletteClassPtrs.GetSize() > 0 ? mPaletteClassPtrs[0]->miUniqueID : -1;
    }
}

ActingPaletteClass* StyleGuide::GetUserPaletteClass()
{
    static const String sName(kUserPaletteClassName);
    if (ActingPaletteClass* found = FindPaletteClass(sName))
        return found;
    ActingPaletteClass* added = AddPaletteClass(false);
    if (added != nullptr)
        added->mName = sName;
    return added;
}

void StyleGuide::ResetRandomGroupIDs()
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
        mPaletteClassPtrs[i]->miRandomGroupID = -1;
}

bool StyleGuide::ClearAllPalettes()
{
    for (int32_t i = 0; i < mPaletteClassPtrs.GetSize(); ++i)
        mPaletteClassPtrs[i]->ClearPalettes();
    return true;
}

void StyleGuide::CopyFrom(StyleGuide& other)
{
    if (this == &other)
        return;
    CopyOverridableValues(other, *this, Handle<PropertySet>());
    DeleteClasses();
    const Handle<PropertySet> hOwnSet = GetOverridableValuesHandle();
    for (int32_t i = 0; i < other.mPaletteClassPtrs.GetSize(); ++i)
    {
        ActingPaletteClass* added = AddPaletteClass(false);
        if (added == nullptr)
            continue;
        ActingPaletteClass::CopyFrom(*other.mPaletteClassPtrs[i], *added, *this, hOwnSet);
        added->miUniqueID = other.mPaletteClassPtrs[i]->miUniqueID;
    }
    miNextUniqueID = other.miNextUniqueID;
    mDefPaletteClassID = other.mDefPaletteClassID;
    mbGeneratesLookAts = other.mbGeneratesLookAts;
}
