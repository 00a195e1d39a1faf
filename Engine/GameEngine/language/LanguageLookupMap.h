#pragma once

// LanguageLookupMap (resource extension "llm"): per dialog, the range and the further ids of the
// lines its language database holds. No engine code reads one yet; it is described so that the
// files load, and its records are kept by the operations below.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/math/TRange.h"
#include "dlg/Dlg.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class LanguageLookupMap
{
public:
    struct DlgIDSet
    {
        TRange<unsigned int> mIDRange;
        Set<unsigned int> mAdditionalIDs;
        Handle<Dlg> mhDlg;

        // Empty handle, no ids, range 0 to 0.
        void Reset();
    };

    DCArray<DlgIDSet> mIDSets;

    // The first record of the dialog (handles compared as handles); with add, a new record for it
    // when there is none; else null.
    static DlgIDSet* FindOrAddDlgIDSet(DCArray<DlgIDSet>& sets, Handle<Dlg> dialog, bool add);
    // Every record destroyed (the storage kept).
    static void ClearDlgIDSets(DCArray<DlgIDSet>& sets);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageLookupMap>)
{
    return "LanguageLookupMap";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageLookupMap::DlgIDSet>)
{
    return "LanguageLookupMap::DlgIDSet";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageLookupMap>();
template <>
MetaClassDescription* GetMetaClassDescription<LanguageLookupMap::DlgIDSet>();

// Start-up: the descriptions of the lookup map, its records and the language register.
void RegisterLanguageLookupTypes();
