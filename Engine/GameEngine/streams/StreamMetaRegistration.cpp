#include "streams/StreamMetaRegistration.h"

#include "meta/DebugString.h"
#include "meta/MetaClassDescription.h"
#include "streams/ContainerSerializeRegistration.h"

void RegisterStreamMetaOperations()
{
    RegisterContainerSerializeOperations();
    static MetaOperationDescription sDebugStringSerialize;
    sDebugStringSerialize.id = eMetaOpId_Serialize;
    sDebugStringSerialize.mpOpFn = &DebugString::MetaOperation_Serialize;
    GetMetaClassDescription<DebugString>()->AddOperation(&sDebugStringSerialize);
}
