#include "dlg/DlgSerializeSupport.h"

#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

int32_t SerializeDescribedObject(MetaStream& stream, MetaClassDescription* pType, void* pWhole)
{
    const int token = stream.BeginAnonObject(pWhole);
    const int32_t result = GetSerializeOperation(pType)(pWhole, pType, nullptr, &stream);
    stream.EndAnonObject(token);
    return result;
}

bool SerializeCompleteDescribedObject(MetaStream& stream, MetaClassDescription* pType, void* pWhole)
{
    return GetSerializeCompleteOperation(pType)(pWhole, pType, nullptr, &stream) == eMetaOp_Succeed;
}
