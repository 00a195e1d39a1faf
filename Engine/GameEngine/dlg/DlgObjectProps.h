#pragma once

// Property groups of one dialog object (user, production, tool). A group exists only once used:
// its property set is created on demand, and a group without keys of its own is left out of the
// file (it stays in memory). DlgObjectPropsOwner is the base every node, child and folder carries.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "meta/MetaFwd.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertySet.h"

class MetaStream;

class DlgObjectProps
{
public:
    enum PropsType : uint32_t
    {
        eUserProps = 1,
        eProductionProps = 2,
        eToolProps = 4,
    };

    DlgObjectProps() = default;
    // The copy owns sets of its own with the source's keys, values and parents.
    DlgObjectProps(const DlgObjectProps& other);
    DlgObjectProps& operator=(const DlgObjectProps& other);
    ~DlgObjectProps();

    bool HasGroup(uint32_t kind) const;
    // The group's set, or null (never creates); null for any kind but 1, 2 and 4.
    PropertySet* GetProps(uint32_t kind) const;
    PropertySet* GetOrCreateProps(uint32_t kind);
    void DeleteProps(uint32_t kind);
    void DeleteAllProps();
    // Every group of the source (with its keys, values and parents) into this object's groups.
    void CopyProps(const DlgObjectProps& source, bool clearFirst);
    void RemovePropsIfEmpty(uint32_t kind);
    // The group's set through its own stored-form, completion and state-checksum operations; true
    // when the group is absent or the operation succeeded.
    bool SerializeGroup(uint32_t kind, MetaStream& stream);
    bool SerializeGroupComplete(uint32_t kind, MetaStream& stream);
    bool GroupStateCrc(uint32_t kind, void* pCrcContext);

    // The slot of a kind's set, or null for an unknown kind.
    PropertySet** Slot(uint32_t kind);

    PropertySet* mpUserProps = nullptr;
    PropertySet* mpProductionProps = nullptr;
    PropertySet* mpToolProps = nullptr;
    Flags mFlags;
};

class DlgObjectPropsOwner
{
public:
    DlgObjectPropsOwner() = default;
    DlgObjectPropsOwner(const DlgObjectPropsOwner&) = default;
    DlgObjectPropsOwner& operator=(const DlgObjectPropsOwner&) = default;
    virtual ~DlgObjectPropsOwner() = default;

    // Appends the property sets of the group definitions of that kind that apply to this object.
    // No definitions are loaded until the dialog system settings are: nothing applies yet.
    virtual void CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out);

    // The parents of the object's group of that kind become the collected group sets.
    void RefreshGroupParents(uint32_t kind);
    void RefreshUserGroupParents() { RefreshGroupParents(DlgObjectProps::eUserProps); }
    void CopyFrom(const DlgObjectPropsOwner& other) { mDlgObjectProps.CopyProps(other.mDlgObjectProps, true); }
    void MergeFrom(const DlgObjectPropsOwner& other) { mDlgObjectProps.CopyProps(other.mDlgObjectProps, false); }

    DlgObjectProps mDlgObjectProps;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgObjectProps>)
{
    return "DlgObjectProps";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgObjectPropsOwner>)
{
    return "DlgObjectPropsOwner";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgObjectProps>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgObjectPropsOwner>();
