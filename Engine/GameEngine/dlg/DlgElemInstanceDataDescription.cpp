// Descriptions of the element records of sequence and parallel node instances:
//
//   type                                          members (stored order)
//   DlgNodeInstanceSequence::ElemInstanceData     mElemID, miCurNumUsesRemaining
//   DlgNodeInstanceParallel::ElemInstanceData     mElemID

#include "dlg/DlgElemInstanceData.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeDlgSequenceElemData(MetaClassDescription* d)
{
    using T = DlgSequenceElemInstanceData;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "DlgNodeInstanceSequence::ElemInstanceData");
    AddMemberRows(d, sMembers,
                  {
                      {"mElemID", offsetof(T, mElemID), &GetMetaClassDescription<DlgObjID>},
                      {"miCurNumUsesRemaining", offsetof(T, miCurNumUsesRemaining), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeDlgParallelElemData(MetaClassDescription* d)
{
    using T = DlgParallelElemInstanceData;
    static MetaMemberDescription sMembers[1];
    BeginDescription<T>(d, "DlgNodeInstanceParallel::ElemInstanceData");
    AddMemberRows(d, sMembers, {{"mElemID", offsetof(T, mElemID), &GetMetaClassDescription<DlgObjID>}});
}
} // namespace

META_DESCRIPTION_GETTER(DlgSequenceElemInstanceData, &DescribeDlgSequenceElemData)
META_DESCRIPTION_GETTER(DlgParallelElemInstanceData, &DescribeDlgParallelElemData)
