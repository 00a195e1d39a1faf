#include "dlg/DlgObjIDOwner.h"

#include "dlg/DlgNodeLink.h"
#include "dlg/TaskOwner.h"

void DlgObjIDOwner::RenewID()
{
    mDlgObjID = DlgObjID(Symbol::CreateUnique());
}

MetaClassDescription* DlgObjIDOwner::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgObjIDOwner>();
}

DlgChainHead::DlgChainHead(bool makeID) : mLink(DlgObjID(), eDlgChainContext_Unspecified)
{
    if (makeID)
        RenewID();
}

MetaClassDescription* DlgNodeLink::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgNodeLink>();
}

MetaClassDescription* DlgChainHead::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgChainHead>();
}

MetaClassDescription* TaskOwner::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<TaskOwner>();
}
