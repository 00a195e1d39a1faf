#pragma once

// DlgObjIDOwner: the base of dialog objects that carry a dialog object id. It starts with the
// shared default id; a new object that needs one of its own takes a fresh unique id. Until the
// dialog graphs are built only the id and its description exist.

#include "core/object/DlgObjID.h"
#include "meta/MetaFwd.h"

class DlgObjIDOwner
{
public:
    DlgObjIDOwner() = default;
    virtual ~DlgObjIDOwner() = default;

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
