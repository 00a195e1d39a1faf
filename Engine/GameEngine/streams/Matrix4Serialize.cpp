// Matrix4's stored form: its sixteen floats in memory order, each through the stream's float
// serialisation (the description carries no members and no size block).

#include "core/math/Matrix4.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/StreamMetaRegistration.h"

namespace
{
int32_t Matrix4Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    MetaStream* stream = static_cast<MetaStream*>(pUserData);
    Matrix4* matrix = static_cast<Matrix4*>(pObj);
    for (auto& row : matrix->m)
    {
        for (float& element : row)
            stream->SerializeFloat(&element);
    }
    return eMetaOp_Succeed;
}
} // namespace

void RegisterMatrix4SerializeOperation()
{
    static MetaOperationDescription sMatrix4Serialize;
    sMatrix4Serialize.id = eMetaOpId_Serialize;
    sMatrix4Serialize.mpOpFn = &Matrix4Serialize;
    GetMetaClassDescription<Matrix4>()->AddOperation(&sMatrix4Serialize);
}
