// The constant vector and rotation values: their results and their descriptions (the base part
// and a serialiser of the packed stored form).

#include "animation/AnimatedKeyRules.h"
#include "animation/AnimatedValueDescriber.h"
#include "animation/ControllerContribution.h"
#include "animation/SingleQuaternionValue.h"
#include "animation/SingleVector3Value.h"
#include "animation/compressed/PackedResultStore.h"

namespace
{

template <class C, class T>
int32_t SerializeConstantValue(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    T& value = static_cast<C*>(pObj)->mValue;
    int32_t result = eMetaOp_Succeed;
    if constexpr (std::is_same_v<T, Vector3>)
        result = SerializePackedVector3(*stream, value);
    else
        result = SerializePackedQuaternion(*stream, value);
    // The operation answers success, but a value that did not read fails the load that holds it.
    if (result != eMetaOp_Succeed && stream->IsRead())
        ReportSingleValueReadFailure(*stream, GetMetaClassDescription<C>());
    return eMetaOp_Succeed;
}

template <class C, class T>
void DescribeConstantValue(MetaClassDescription* d)
{
    using namespace AnimatedValueDescriberDetail;
    static MetaOperationDescription sOperations[1];
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeConstantValue<C, T>, nullptr}});
}

} // namespace

META_DESCRIPTION_GETTER(SingleVector3Value, (&DescribeConstantValue<SingleVector3Value, Vector3>))
META_DESCRIPTION_GETTER(SingleQuaternionValue, (&DescribeConstantValue<SingleQuaternionValue, Quaternion>))

MetaClassDescription* SingleVector3Value::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<Vector3>();
}

MetaClassDescription* SingleVector3Value::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<SingleVector3Value>();
}

void SingleVector3Value::ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution)
{
    StorePackedResult(*this, *static_cast<ComputedValue<Vector3>*>(pOutput), mValue, *pContribution,
                      &AnimatedKeyRules<Vector3>::Additive);
}

MetaClassDescription* SingleQuaternionValue::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<Quaternion>();
}

MetaClassDescription* SingleQuaternionValue::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<SingleQuaternionValue>();
}

void SingleQuaternionValue::ComputeValue(void* pOutput, PlaybackController* pController, float,
                                         const float* pContribution)
{
    StorePackedResult(*this, *static_cast<ComputedValue<Quaternion>*>(pOutput), mValue,
                      GetControllerContribution(pController, *pContribution), &AnimatedKeyRules<Quaternion>::Additive);
}
