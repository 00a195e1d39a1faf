#include "language/LanguageLookupMap.h"

void LanguageLookupMap::DlgIDSet::Reset()
{
    mhDlg.Clear();
    mAdditionalIDs.clear();
    mIDRange.min = 0;
    mIDRange.max = 0;
}

LanguageLookupMap::DlgIDSet* LanguageLookupMap::FindOrAddDlgIDSet(DCArray<DlgIDSet>& sets, Handle<Dlg> dialog, bool add)
{
    for (int32_t i = 0; i < sets.GetSize(); ++i)
    {
        if (sets[i].mhDlg == dialog)
            return &sets[i];
    }
    if (!add)
        return nullptr;
    DlgIDSet* set = sets.AddDefault();
    if (set != nullptr)
        set->mhDlg = dialog;
    return set;
}

void LanguageLookupMap::ClearDlgIDSets(DCArray<DlgIDSet>& sets)
{
    sets.Truncate(0);
}
