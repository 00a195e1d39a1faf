#include "resources/StaleRecordCollector.h"

#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"

int32_t StaleRecordCollector::Visit(HandleObjectInfo* pRecord, void* pUserData)
{
    static const Symbol kDlg("Dlg");
    const auto* collector = static_cast<const StaleRecordCollector*>(pUserData);
    const MetaClassDescription* type = pRecord->GetType();
    const bool embeddedOwner = (pRecord->mFlags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0 &&
                               (type == nullptr || type->mHash != kDlg.GetCRC());
    if (!embeddedOwner && pRecord->IsEvictable() && pRecord->GetAge() >= collector->mMinAge &&
        (!collector->mbOnlyDoneBatches ||
         pRecord->mPreloadBatch < HandleObjectInfo::smCurrentPreloadBatch.load(std::memory_order_relaxed)))
        pRecord->Unload();
    if ((pRecord->mFlags & (HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_NonPurgable)) == 0 &&
        pRecord->GetRefCount() == 1)
        return HandleObjectInfoTable::eWalk_EraseContinue;
    return HandleObjectInfoTable::eWalk_Continue;
}
