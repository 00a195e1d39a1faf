#include "dlg/DlgObjIDOwner.h"

#include "meta/MetaDescriptionTables.h"

void DlgObjIDOwner::RenewID()
{
    mDlgObjID = DlgObjID(Symbol::CreateUnique());
}

namespace
{
void DescribeDlgObjIDOwner(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<DlgObjIDOwner>(d, "DlgObjIDOwner");
    const DlgObjIDOwner probe;
    const int64_t offset = reinterpret_cast<const char*>(&probe.mDlgObjID) - reinterpret_cast<const char*>(&probe);
    AddMemberRows(d, sMembers, {{"mDlgObjID", offset, &GetMetaClassDescription<DlgObjID>}});
}
} // namespace

META_DESCRIPTION_GETTER(DlgObjIDOwner, &DescribeDlgObjIDOwner)
