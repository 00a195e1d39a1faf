// The descriptions of the two vertex sample kinds: no members, and a stored form that is exactly
// that of the buffer (the value's buffer is made private first, for writing as for reading).

#include "animation/QXVertexBufferSample.h"

#include "meta/MetaDescriptionTables.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{

int32_t SerializeVertexBufferSample(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* sample = static_cast<QXVertexBufferSampleBase*>(pObj);
    if (sample == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    QXVertexSampleDataBase* data =
        QXVertexSampleDataBase::MakeUnique(sample->mpData, QXVertexSampleDataBase::GetHeapAllocator());
    if (data == nullptr)
        return eMetaOp_Fail;
    MetaClassDescription* dataType = GetMetaClassDescription<QXVertexSampleDataBase>();
    return GetSerializeOperation(dataType)(data, dataType, nullptr, pUserData) == eMetaOp_Succeed ? eMetaOp_Succeed
                                                                                                  : eMetaOp_Fail;
}

template <class Sample>
void DescribeVertexBufferSample(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[1];
    BeginDescription<Sample>(d, MetaTypeNameOf(MetaTypeTag<Sample>{}));
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeVertexBufferSample, nullptr}});
}

} // namespace

META_DESCRIPTION_GETTER(QXPositionSample, &DescribeVertexBufferSample<QXPositionSample>)
META_DESCRIPTION_GETTER(QXNormalSample, &DescribeVertexBufferSample<QXNormalSample>)
