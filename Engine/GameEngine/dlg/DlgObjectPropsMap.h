#pragma once

// Group definitions: project-wide property sets that dialog objects inherit as parents of their
// property groups. A definition applies by category (every object, every node, every child, every
// folder) or to one node or child kind; a map holds the definitions of one props kind in list
// order and owns them. The dialog system settings keep one map for user and one for production
// props.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Ptr.h"
#include "meta/UID.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertySet.h"

class DlgChild;
class DlgFolder;
class DlgNode;

class DlgObjectPropsMap : public UID::Generator
{
public:
    // What a definition applies to: these categories, or a node kind (1..19) or child kind
    // (100..107) number.
    enum GroupCategory : int32_t
    {
        eAllObjects = 1000,
        eAllNodes = 1001,
        eAllChildren = 1002,
        eFolders = 1003,
    };

    class GroupDefinition : public UID::Owner
    {
    public:
        GroupDefinition() = default;
        GroupDefinition(const GroupDefinition&) = default;
        GroupDefinition& operator=(const GroupDefinition&) = default;

        MetaClassDescription* GetMetaClassDescription() override;
        void* GetObjectPointer() override { return this; }

        bool AppliesToNode(DlgNode* pNode) const;
        bool AppliesToChild(DlgChild* pChild) const;
        bool AppliesToFolder() const { return mGroupCat == eAllObjects || mGroupCat == eFolders; }
        // By the name of the property set behind mhProps (unsigned; a null handle names nothing).
        bool operator<(const GroupDefinition& other) const;

        int32_t mVer = 2;
        int32_t mGroupCat = eAllObjects;
        Handle<PropertySet> mhProps;
    };

    DlgObjectPropsMap() = default;
    // The copy has definitions of its own with the source's ids, categories and sets.
    DlgObjectPropsMap(const DlgObjectPropsMap& other);
    DlgObjectPropsMap& operator=(const DlgObjectPropsMap& other);
    ~DlgObjectPropsMap() override;

    MetaClassDescription* GetMetaClassDescription() override;

    // A definition with the defaults and the map's next id, appended.
    GroupDefinition* AddGroupDefinition();
    void RemoveGroupDefinition(int32_t id);
    GroupDefinition* FindGroupDefinition(int32_t id) const;
    // Deletes every definition; ids start again at 1.
    void ClearGroupDefinitions();
    int32_t GetNumGroupDefinitions() const { return mGroupDefs.GetSize(); }
    GroupDefinition* GetGroupDefinition(int32_t index) const { return mGroupDefs[index].Get(); }

    // Append the sets of the definitions that apply (in list order, null handles included); true
    // when any was appended.
    bool CollectNodeGroupProps(DlgNode* pNode, DCArray<Handle<PropertySet>>& out) const;
    bool CollectChildGroupProps(DlgChild* pChild, DCArray<Handle<PropertySet>>& out) const;
    bool CollectFolderGroupProps(DlgFolder* pFolder, DCArray<Handle<PropertySet>>& out) const;

    // Sorts the definitions by their sets' names for writing; of definitions whose sets share a
    // name only the first in list order stays.
    void SortForWriting();

    DCArray<Ptr<GroupDefinition>> mGroupDefs;

private:
    void CopyDefinitions(const DlgObjectPropsMap& other);
};

// The map owns its definitions and deletes them itself; Ptr counts nothing.
inline void PtrModifyRefCount(DlgObjectPropsMap::GroupDefinition*, int) {}

// Where the objects of a dialog find the group definitions of a props kind (user or production):
// the dialog system settings fill this when they start. Until then, and for any other kind, no
// definition applies.
using DlgGroupPropsMapSource = DlgObjectPropsMap* (*)(uint32_t kind);
void SetDlgGroupPropsMapSource(DlgGroupPropsMapSource source);
DlgObjectPropsMap* FindDlgGroupPropsMap(uint32_t kind);

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgObjectPropsMap>)
{
    return "DlgObjectPropsMap";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgObjectPropsMap::GroupDefinition>)
{
    return "DlgObjectPropsMap::GroupDefinition";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgObjectPropsMap>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgObjectPropsMap::GroupDefinition>();
