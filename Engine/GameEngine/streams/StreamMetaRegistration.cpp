#include "streams/StreamMetaRegistration.h"

#include "meta/ContainerInstantiationTables.h"
#include "meta/DebugString.h"
#include "meta/MetaClassDescription.h"
#include "streams/ContainerSerializeRegistration.h"

void RegisterStreamMetaOperations()
{
    // The container start-up row: the instantiation tables with this layer's serialisers (the
    // master registration runs the same tables again; nothing is added twice).
    AddContainerInstantiationOperations(&RegisterContainerSerializeOperations);
    RegisterContainerInstantiationTables();
    static MetaOperationDescription sDebugStringSerialize;
    sDebugStringSerialize.id = eMetaOpId_Serialize;
    sDebugStringSerialize.mpOpFn = &DebugString::MetaOperation_Serialize;
    GetMetaClassDescription<DebugString>()->AddOperation(&sDebugStringSerialize);
    RegisterMatrix4SerializeOperation();
}
