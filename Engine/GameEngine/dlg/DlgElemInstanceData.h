#pragma once

// What a sequence or parallel node keeps of each of its element instances in the dialog's state
// property set (as an array value), so that a later visit or a loaded save continues where the
// last one stopped. Stored as "DlgNodeInstanceSequence::ElemInstanceData" and
// "DlgNodeInstanceParallel::ElemInstanceData": the node instances name these records so.

#include <cstdint>

#include "core/object/DlgObjID.h"
#include "meta/MetaFwd.h"

struct DlgSequenceElemInstanceData
{
    DlgObjID mElemID;
    // Uses left: -1 unlimited, 0 used up.
    int32_t miCurNumUsesRemaining = 0;
};

struct DlgParallelElemInstanceData
{
    DlgObjID mElemID;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgSequenceElemInstanceData>)
{
    return "DlgNodeInstanceSequence::ElemInstanceData";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgParallelElemInstanceData>)
{
    return "DlgNodeInstanceParallel::ElemInstanceData";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgSequenceElemInstanceData>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgParallelElemInstanceData>();
