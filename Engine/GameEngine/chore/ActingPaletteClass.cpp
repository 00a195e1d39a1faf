#include "chore/ActingPaletteClass.h"

#include <new>
#include <utility>

#include "script/host/ScriptManagerState.h"

namespace
{
template <class T>
void DeleteAllOf(DCArray<Ptr<T>>& owned)
{
    for (int32_t i = 0; i < owned.GetSize(); ++i)
        delete owned[i].Detach();
    owned.Truncate(0);
}

template <class T>
int32_t IndexOfID(const DCArray<Ptr<T>>& owned, int32_t id)
{
    for (int32_t i = 0; i < owned.GetSize(); ++i)
    {
        if (owned[i]->miUniqueID == id)
            return i;
    }
    return -1;
}

template <class T>
void DeleteFirstWithID(DCArray<Ptr<T>>& owned, int32_t id)
{
    const int32_t at = IndexOfID(owned, id);
    if (at < 0)
        return;
    delete owned[at].Detach();
    owned.RemoveElement(at);
}

// Appends a new object owned by the class with the class's next id; null when nothing can be had.
template <class T, class... Args>
T* AppendOwned(DCArray<Ptr<T>>& owned, UID::Generator& ids, Args&&... args)
{
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    if (object == nullptr)
        return nullptr;
    if (owned.Push(Ptr<T>(object)) == nullptr)
    {
        delete object;
        return nullptr;
    }
    object->miUniqueID = ids.GetNextUniqueID(true);
    return object;
}

// Hands the array's block over (DCArray itself copies on assignment).
template <class T>
void SwapArrayStorage(DCArray<T>& a, DCArray<T>& b) noexcept
{
    std::swap(a.mSize, b.mSize);
    std::swap(a.mCapacity, b.mCapacity);
    std::swap(a.mpStorage, b.mpStorage);
}

template <class T, class Out>
void CollectInGroup(const DCArray<Ptr<T>>& owned, Out& out, int32_t groupID)
{
    out.Truncate(0);
    for (int32_t i = 0; i < owned.GetSize(); ++i)
    {
        if (owned[i]->mGroupMembershipUID == groupID)
            out.Push(owned[i].Get());
    }
}
} // namespace

ActingPaletteClass::ActingPaletteClass()
{
    mName = "please enter class name";
    AddDefaultGroup();
}

ActingPaletteClass::ActingPaletteClass(const ActingPaletteClass& other)
    : UID::Generator(other), UID::Owner(static_cast<const UID::Owner&>(other)), ActingOverridablePropOwner()
{
    mName = "please enter class name";
    *this = other;
}

ActingPaletteClass& ActingPaletteClass::operator=(const ActingPaletteClass& other)
{
    if (this == &other)
        return *this;
    UID::Generator scratch = other;
    CopyFrom(other, *this, scratch, other.mhParentProps);
    miUniqueID = other.miUniqueID;
    miRandomGroupID = other.miRandomGroupID;
    mFlags = other.mFlags;
    mInstantChange = other.mInstantChange;
    return *this;
}

ActingPaletteClass::ActingPaletteClass(ActingPaletteClass&& other) noexcept
    : UID::Generator(other), UID::Owner(static_cast<const UID::Owner&>(other)),
      ActingOverridablePropOwner(std::move(other))
{
    TakeOwned(other);
}

ActingPaletteClass& ActingPaletteClass::operator=(ActingPaletteClass&& other) noexcept
{
    if (this == &other)
        return *this;
    DeleteOwned();
    miNextUniqueID = other.miNextUniqueID;
    miUniqueID = other.miUniqueID;
    ActingOverridablePropOwner::operator=(std::move(other));
    TakeOwned(other);
    return *this;
}

void ActingPaletteClass::TakeOwned(ActingPaletteClass& other) noexcept
{
    mName = std::move(other.mName);
    SwapArrayStorage(mPalettePtrs, other.mPalettePtrs);
    SwapArrayStorage(mAccentPalettePtrs, other.mAccentPalettePtrs);
    SwapArrayStorage(mPaletteGroupPtrs, other.mPaletteGroupPtrs);
    SwapArrayStorage(mAlternateNames, other.mAlternateNames);
    mDefaultPaletteGroupID = other.mDefaultPaletteGroupID;
    miRandomGroupID = other.miRandomGroupID;
    mFlags = other.mFlags;
    mInstantChange = other.mInstantChange;
}

ActingPaletteClass::~ActingPaletteClass()
{
    DeleteStatusOfClass(this);
    DeleteOwned();
}

void ActingPaletteClass::DeleteOwned()
{
    DeleteAllOf(mPalettePtrs);
    DeleteAllOf(mAccentPalettePtrs);
    DeleteAllOf(mPaletteGroupPtrs);
    mAlternateNames.Truncate(0);
}

MetaClassDescription* ActingPaletteClass::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ActingPaletteClass>();
}

ActingPalette* ActingPaletteClass::AddPalette()
{
    ActingPalette* palette = AppendOwned(mPalettePtrs, *this, mDefaultPaletteGroupID);
    if (palette != nullptr)
        palette->SetParentProps(GetOverridableValuesHandle());
    return palette;
}

void ActingPaletteClass::RemovePalette(int32_t id)
{
    DeleteFirstWithID(mPalettePtrs, id);
}

void ActingPaletteClass::ClearPalettes()
{
    DeleteAllOf(mPalettePtrs);
}

ActingPalette* ActingPaletteClass::FindPaletteByID(int32_t id) const
{
    const int32_t at = IndexOfID(mPalettePtrs, id);
    return at >= 0 ? mPalettePtrs[at].Get() : nullptr;
}

void ActingPaletteClass::GetPalettesInGroup(DCArray<ActingPalette*>& out, int32_t groupID) const
{
    CollectInGroup(mPalettePtrs, out, groupID);
}

ActingAccentPalette* ActingPaletteClass::AddAccentPalette()
{
    ActingAccentPalette* palette = AppendOwned(mAccentPalettePtrs, *this, mDefaultPaletteGroupID);
    if (palette != nullptr)
        palette->SetParentProps(GetOverridableValuesHandle());
    return palette;
}

void ActingPaletteClass::RemoveAccentPalette(int32_t id)
{
    DeleteFirstWithID(mAccentPalettePtrs, id);
}

void ActingPaletteClass::ClearAccentPalettes()
{
    DeleteAllOf(mAccentPalettePtrs);
}

ActingAccentPalette* ActingPaletteClass::FindAccentPaletteByID(int32_t id) const
{
    const int32_t at = IndexOfID(mAccentPalettePtrs, id);
    return at >= 0 ? mAccentPalettePtrs[at].Get() : nullptr;
}

void ActingPaletteClass::GetAccentPalettesInGroup(DCArray<ActingAccentPalette*>& out, int32_t groupID) const
{
    CollectInGroup(mAccentPalettePtrs, out, groupID);
}

ActingPaletteGroup* ActingPaletteClass::AddNamedGroup(const String& name)
{
    ActingPaletteGroup* group = AppendOwned(mPaletteGroupPtrs, *this);
    if (group == nullptr)
        return nullptr;
    group->mWeight = 1.0f;
    group->mName = name;
    return group;
}

ActingPaletteGroup* ActingPaletteClass::AddDefaultGroup()
{
    ActingPaletteGroup* group = AddNamedGroup(String("Default"));
    if (group != nullptr)
        mDefaultPaletteGroupID = group->miUniqueID;
    return group;
}

ActingPaletteGroup* ActingPaletteClass::AddGroup(const String& name)
{
    if (!name.empty())
        return AddNamedGroup(name);
    for (int32_t n = 1;; ++n)
    {
        const String candidate = String::Format("New Group %d", n);
        if (FindGroupByName(candidate) == nullptr)
            return AddNamedGroup(candidate);
    }
}

void ActingPaletteClass::RemoveGroup(int32_t id, bool deletePalettes)
{
    if (id == mDefaultPaletteGroupID)
        return;
    ActingPaletteGroup* fallback = GetDefaultGroup();
    const int32_t defaultID = fallback != nullptr ? fallback->miUniqueID : -1;
    DCArray<ActingPalette*> palettes;
    GetPalettesInGroup(palettes, id);
    for (int32_t i = 0; i < palettes.GetSize(); ++i)
    {
        if (deletePalettes)
            RemovePalette(palettes[i]->miUniqueID);
        else
            palettes[i]->mGroupMembershipUID = defaultID;
    }
    DCArray<ActingAccentPalette*> accents;
    GetAccentPalettesInGroup(accents, id);
    for (int32_t i = 0; i < accents.GetSize(); ++i)
    {
        if (deletePalettes)
            RemoveAccentPalette(accents[i]->miUniqueID);
        else
            accents[i]->mGroupMembershipUID = defaultID;
    }
    DeleteFirstWithID(mPaletteGroupPtrs, id);
}

ActingPaletteGroup* ActingPaletteClass::GetDefaultGroup() const
{
    if (ActingPaletteGroup* group = FindGroupByID(mDefaultPaletteGroupID))
        return group;
    return mPaletteGroupPtrs.GetSize() > 0 ? mPaletteGroupPtrs[0].Get() : nullptr;
}

bool ActingPaletteClass::SetDefaultGroup(int32_t id)
{
    if (FindGroupByID(id) == nullptr)
        return false;
    mDefaultPaletteGroupID = id;
    return true;
}

ActingPaletteGroup* ActingPaletteClass::FindGroupByID(int32_t id) const
{
    const int32_t at = IndexOfID(mPaletteGroupPtrs, id);
    return at >= 0 ? mPaletteGroupPtrs[at].Get() : nullptr;
}

ActingPaletteGroup* ActingPaletteClass::FindGroupByName(const String& name) const
{
    for (int32_t i = 0; i < mPaletteGroupPtrs.GetSize(); ++i)
    {
        if (mPaletteGroupPtrs[i]->mName.EqualsNoCase(name))
            return mPaletteGroupPtrs[i].Get();
    }
    return nullptr;
}

ActingPaletteGroup* ActingPaletteClass::GetRandomGroup(bool keep)
{
    if (miRandomGroupID == -1)
    {
        float sum = 0.0f;
        for (int32_t i = 0; i < mPaletteGroupPtrs.GetSize(); ++i)
            sum += mPaletteGroupPtrs[i]->mWeight;
        const uint32_t drawn = GetScriptRandomGenerator().Next();
        const float target = static_cast<float>(drawn) * 2.3283064e-10f * sum;
        float running = 0.0f;
        for (int32_t i = 0; i < mPaletteGroupPtrs.GetSize(); ++i)
        {
            running += mPaletteGroupPtrs[i]->mWeight;
            if (target < running - 0.000001f || target == running)
            {
                miRandomGroupID = mPaletteGroupPtrs[i]->miUniqueID;
                break;
            }
        }
        if (miRandomGroupID == -1 && mPaletteGroupPtrs.GetSize() > 0)
            miRandomGroupID = mPaletteGroupPtrs[0]->miUniqueID;
    }
    ActingPaletteGroup* group = FindGroupByID(miRandomGroupID);
    if (!keep)
        miRandomGroupID = -1;
    return group;
}

bool ActingPaletteClass::HasAnyLoadedResource() const
{
    for (int32_t i = 0; i < mPalettePtrs.GetSize(); ++i)
    {
        if (mPalettePtrs[i]->HasAvailableResource())
            return true;
    }
    return false;
}

void ActingPaletteClass::CopyFrom(const ActingPaletteClass& source, ActingPaletteClass& destination,
                                  UID::Generator& owner, const Handle<PropertySet>& hParent)
{
    auto& from = const_cast<ActingPaletteClass&>(source);
    CopyOverridableValues(from, destination, hParent);
    DeleteAllOf(destination.mPaletteGroupPtrs);
    for (int32_t i = 0; i < from.mPaletteGroupPtrs.GetSize(); ++i)
    {
        if (ActingPaletteGroup* group = destination.AddNamedGroup(from.mPaletteGroupPtrs[i]->mName))
            *group = *from.mPaletteGroupPtrs[i];
    }
    destination.miNextUniqueID = from.miNextUniqueID;
    destination.mDefaultPaletteGroupID = from.mDefaultPaletteGroupID;
    destination.mAlternateNames = from.mAlternateNames;
    destination.mName = from.mName;
    const Handle<PropertySet> hOwnSet = destination.GetOverridableValuesHandle();
    DeleteAllOf(destination.mPalettePtrs);
    for (int32_t i = 0; i < from.mPalettePtrs.GetSize(); ++i)
    {
        if (ActingPalette* palette = destination.AddPalette())
        {
            ActingPalette::CopyFrom(*from.mPalettePtrs[i], *palette, &destination, hOwnSet);
            palette->miUniqueID = from.mPalettePtrs[i]->miUniqueID;
        }
    }
    DeleteAllOf(destination.mAccentPalettePtrs);
    for (int32_t i = 0; i < from.mAccentPalettePtrs.GetSize(); ++i)
    {
        if (ActingAccentPalette* palette = destination.AddAccentPalette())
        {
            ActingAccentPalette::CopyFrom(*from.mAccentPalettePtrs[i], *palette, &destination, hOwnSet);
            palette->miUniqueID = from.mAccentPalettePtrs[i]->miUniqueID;
        }
    }
    destination.miUniqueID = owner.GetNextUniqueID(true);
}
