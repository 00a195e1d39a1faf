#pragma once

// The descriptions of the animated value families, compiled once per key type in
// animation/KeyframedValueInstantiations.cpp (a unit that instantiates a family over another key
// type includes this header):
//
//   family                         members (chain order, flags)                         operations
//   AnimatedValueInterface<T>      Baseclass_AnimationValueInterfaceBase 0x10           none
//   KeyframedValue<T>              Baseclass_AnimatedValueInterface<T> 0x10,             74
//                                  Baseclass_KeyframedValueInterface 0x10,
//                                  mMinVal, mMaxVal, mSamples
//   KeyframedValue<T>::Sample      mTime, mbInterpolateToNextKey 0x2000, mTangentMode    none
//                                  0x40 (named values), mValue, mRecipTimeToNextSample
//                                  0x2021
//   SingleValue<T>                 Baseclass_AnimationValueInterfaceBase 0x10           74 (mValue; packed for
//                                                                                        Vector3, Quaternion)
//   CompressedKeys<T>              Baseclass_AnimationValueInterfaceBase 0x10           none
//
// The key array DCArray<KeyframedValue<T>::Sample> is a container described by its family; the
// keyframed description adds its stream operations. The value classes are made, copied and
// destroyed through their C++ special members; the cast to the concrete object goes through the
// value's own accessors.

#include <cstddef>
#include <type_traits>

#include "animation/AnimatedValueSerialize.h"
#include "animation/CompressedKeys.h"
#include "animation/KeyframedValue.h"
#include "animation/SingleValue.h"
#include "meta/CastThroughView.h"
#include "meta/MetaDescriptionTables.h"
#include "streams/ContainerSerialize.h"
#include "streams/MetaStream.h"

namespace AnimatedValueDescriberDetail
{
// The object functions of a polymorphic value class C, with the cast through the view V that
// generic code holds the object by.
template <class C, class V>
using ValueObjectFunctions = CastThroughViewObjectFunctions<C, V>;

// Begins a description named by the generic name builder.
template <class C>
void BeginNamed(MetaClassDescription* d, const MetaObjectFunctions* pFunctions)
{
    MetaDetail::NameBuilder name;
    MetaDetail::AppendTypeName<C>(name);
    BeginDescription(d, MetaDetail::FinishName(name), 0, static_cast<int32_t>(sizeof(C)), pFunctions);
}

// The one member of the value classes that describe only their base part.
template <class C>
void DescribeValueBaseOnly(MetaClassDescription* d, const MetaObjectFunctions* pFunctions)
{
    static MetaMemberDescription sMembers[1];
    BeginNamed<C>(d, pFunctions);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_AnimationValueInterfaceBase", BaseOffset<C, AnimationValueInterfaceBase>(),
                       &GetMetaClassDescription<AnimationValueInterfaceBase>, MetaMemberDescription::eFlag_BaseClass},
                  });
}

template <class T>
int32_t SingleValueSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    T& value = static_cast<SingleValue<T>*>(pObj)->mValue;
    int32_t result = eMetaOp_Succeed;
    if constexpr (std::is_same_v<T, Vector3>)
        result = SerializePackedVector3(*stream, value);
    else if constexpr (std::is_same_v<T, Quaternion>)
        result = SerializePackedQuaternion(*stream, value);
    else
        result = SerializeKeyValue(*stream, &value, GetMetaClassDescription<T>());
    // The value's own answer is not passed on, but a value that did not read fails the load that
    // holds it.
    if (result != eMetaOp_Succeed && stream->IsRead())
        ReportSingleValueReadFailure(*stream, GetMetaClassDescription<SingleValue<T>>());
    return eMetaOp_Succeed;
}
} // namespace AnimatedValueDescriberDetail

template <class T>
void MetaTypeDescriber<AnimatedValueInterface<T>>::Describe(MetaClassDescription* d)
{
    using C = AnimatedValueInterface<T>;
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, C>::kTable);
}

template <class T>
void MetaTypeDescriber<KeyframedValue<T>>::Describe(MetaClassDescription* d)
{
    using C = KeyframedValue<T>;
    using namespace AnimatedValueDescriberDetail;
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[1];
    BeginNamed<C>(d, &ValueObjectFunctions<C, KeyframedValueInterface>::kTable);
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &KeyframedValueSerialize, nullptr}});
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_AnimatedValueInterface<T>", BaseOffset<C, AnimatedValueInterface<T>>(),
                       &GetMetaClassDescription<AnimatedValueInterface<T>>, MetaMemberDescription::eFlag_BaseClass},
                      {"Baseclass_KeyframedValueInterface", BaseOffset<C, KeyframedValueInterface>(),
                       &GetMetaClassDescription<KeyframedValueInterface>, MetaMemberDescription::eFlag_BaseClass},
                      {"mMinVal", offsetof(C, mMinVal), &GetMetaClassDescription<T>},
                      {"mMaxVal", offsetof(C, mMaxVal), &GetMetaClassDescription<T>},
                      {"mSamples", offsetof(C, mSamples), &GetMetaClassDescription<DCArray<KeyframedValueSample<T>>>},
                  });
    static_assert(offsetof(C, mMaxVal) == offsetof(C, mMinVal) + sizeof(T), "the maximum follows the minimum");
#pragma GCC diagnostic pop
    RegisterContainerSerialize<DCArray<KeyframedValueSample<T>>>();
}

template <class T>
void MetaTypeDescriber<KeyframedValueSample<T>>::Describe(MetaClassDescription* d)
{
    using C = KeyframedValueSample<T>;
    using namespace AnimatedValueDescriberDetail;
    static MetaMemberDescription sMembers[5];
    static MetaEnumDescription sModes[5];
    BeginNamed<C>(d, &MetaDetail::ObjectFunctionsOf<C>::kTable);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mTime", offsetof(C, mTime), &GetMetaClassDescription<float>},
                      {"mbInterpolateToNextKey", offsetof(C, mbInterpolateToNextKey), &GetMetaClassDescription<bool>,
                       MetaMemberDescription::eFlag_NoStateCrc},
                      {"mTangentMode", offsetof(C, mTangentMode), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_Enum},
                      {"mValue", offsetof(C, mValue), &GetMetaClassDescription<T>},
                      {"mRecipTimeToNextSample", offsetof(C, mRecipTimeToNextSample), &GetMetaClassDescription<float>,
                       MetaMemberDescription::eFlag_NotSerialised | MetaMemberDescription::eFlag_Flag20 |
                           MetaMemberDescription::eFlag_NoStateCrc},
                  });
#pragma GCC diagnostic pop
    static const char* const kModeNames[5] = {"eTangentUnknown", "eTangentStepped", "eTangentKnot", "eTangentSmooth",
                                              "eTangentFlat"};
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        sModes[mode] = MetaEnumDescription();
        sModes[mode].mpEnumName = kModeNames[mode];
        sModes[mode].mEnumIntValue = mode;
        sMembers[2].AddEnumValue(&sModes[mode]);
    }
}

template <class T>
void MetaTypeDescriber<SingleValue<T>>::Describe(MetaClassDescription* d)
{
    using C = SingleValue<T>;
    using namespace AnimatedValueDescriberDetail;
    static MetaOperationDescription sOperations[1];
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SingleValueSerialize<T>, nullptr}});
}

template <class T>
void MetaTypeDescriber<CompressedKeys<T>>::Describe(MetaClassDescription* d)
{
    using C = CompressedKeys<T>;
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
}
