#pragma once

// DlgObjIDOwner: the base of dialog objects that carry a dialog object id (the dialog, its folders,
// nodes, children, conditions and lines). It starts with the null id; an authoring path that needs
// a new identity takes a fresh unique id (RenewID). Loading and copying keep ids as they are.
//
// Its virtual functions answer the most-derived object and that object's description, so code
// holding only this base can serialise, copy or delete the whole object through its description.

#include "core/object/DlgObjID.h"
#include "meta/MetaFwd.h"

class DlgObjIDOwner
{
public:
    DlgObjIDOwner() = default;
    explicit DlgObjIDOwner(const DlgObjID& id) : mDlgObjID(id) {}
    DlgObjIDOwner(const DlgObjIDOwner&) = default;
    DlgObjIDOwner& operator=(const DlgObjIDOwner&) = default;
    virtual ~DlgObjIDOwner() = default;

    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    // A fresh id: the Symbol of a newly generated unique text.
    void RenewID();

    DlgObjID mDlgObjID;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgObjIDOwner>)
{
    return "DlgObjIDOwner";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgObjIDOwner>();
