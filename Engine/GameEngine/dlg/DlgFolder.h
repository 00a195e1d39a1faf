#pragma once

// A named folder of a dialog: its children (all folder children) head the dialog's top-level
// chains.

#include "dlg/DlgChild.h"
#include "dlg/TaskOwner.h"
#include "properties/PropertySet.h"

class DlgFolder final : public DlgObjIDOwner, public DlgObjectPropsOwner, public DlgChildSet, public TaskOwner
{
public:
    DlgFolder() = default;
    // Id, props, task id, name and production props copied; the children cloned.
    DlgFolder(const DlgFolder& other) = default;
    DlgFolder& operator=(const DlgFolder&) = delete;

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    MetaClassDescription* GetChildMetaClassDescription() override;
    void CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out) override;

    // Appends a new folder child with the given id heading a chain that starts at the node.
    DlgFolderChild* AddFolderChild(const DlgObjID& childID, const DlgObjID& firstNodeID);

    Symbol mName;
    PropertySet mProdReportProps;
};

// Folders are owned by their dialog; Ptr counts nothing.
inline void PtrModifyRefCount(DlgFolder*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgFolder>)
{
    return "DlgFolder";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgFolder>();
