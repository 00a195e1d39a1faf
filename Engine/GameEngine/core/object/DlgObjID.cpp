#include "core/object/DlgObjID.h"

const DlgObjID& DlgObjID::GetNullID()
{
    static const DlgObjID sNullID(Symbol("_*_**_TheEnd_**_*_"));
    return sNullID;
}

DlgObjID::DlgObjID() : mID(GetNullID().mID) {}
