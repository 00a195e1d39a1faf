// The description of the animation resource: its members, its object functions (a described copy
// clones the values, unlike the C++ copy, which takes them over) and its operations.

#include <cstddef>
#include <new>

#include "animation/Animation.h"
#include "animation/AnimationAttach.h"
#include "animation/AnimationContainers.h"
#include "animation/AnimationValueBlock.h"
#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{

// Member flags of the tool properties: not checksummed with the animation's state.
constexpr uint32_t kAnimationToolPropsFlags = 0x2020;

void AnimationCopyConstruct(void* pDest, const void* pSrc)
{
    if (pDest == nullptr || pSrc == nullptr)
        return;
    auto* copy = ::new (pDest) Animation();
    copy->CopyFrom(*static_cast<const Animation*>(pSrc));
}

constexpr MetaObjectFunctions MakeAnimationObjectFunctions()
{
    MetaObjectFunctions functions = MetaDetail::ObjectFunctionsOf<Animation>::kTable;
    functions.mpCopyConstruct = &AnimationCopyConstruct;
    return functions;
}
constexpr MetaObjectFunctions kAnimationObjectFunctions = MakeAnimationObjectFunctions();

int32_t AnimationGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<const Animation*>(pObj)->mLength;
    return eMetaOp_Succeed;
}

// The members' checksum, then each value's under its own class.
int32_t AnimationStateCrc(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = MetaOperation_StateCrc_Default(pObj, pType, pMember, pUserData);
    auto* animation = static_cast<Animation*>(pObj);
    if (animation == nullptr)
        return result;
    for (int32_t i = 0; i < animation->mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = animation->mValues[i].Get();
        if (value != nullptr)
            MetaOperation_StateCrc_Default(value->GetObjectPointer(), value->GetMetaClassDescription(), nullptr,
                                           pUserData);
    }
    return result;
}

int32_t AnimationSetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<Animation*>(pObj)->mName = Symbol(*static_cast<const String*>(pUserData));
    return eMetaOp_Succeed;
}

int32_t AnimationHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                 void* pUserData)
{
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<Animation*>(pObj)->SetHandleObjectInfo(record);
    return result;
}

int32_t AnimationSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* animation = static_cast<Animation*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (animation == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    if (stream->IsWrite())
        animation->mVersion = 5;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    return SerializeAnimationValueBlock(*stream, *animation);
}

void DescribeAnimation(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[7];
    BeginDescription(d, "Animation", 0, static_cast<int32_t>(sizeof(Animation)), &kAnimationObjectFunctions);
    d->mpExt = "anm";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mVersion", offsetof(Animation, mVersion), &GetMetaClassDescription<int32_t>},
                      {"mFlags", offsetof(Animation, mFlags), &GetMetaClassDescription<Flags>},
                      {"mName", offsetof(Animation, mName), &GetMetaClassDescription<Symbol>},
                      {"mLength", offsetof(Animation, mLength), &GetMetaClassDescription<float>},
                      {"mAdditiveMask", offsetof(Animation, mAdditiveMask), &GetMetaClassDescription<float>},
                      // The values are the value block's content, not the default serialiser's.
                      {"mValues", offsetof(Animation, mValues),
                       &GetMetaClassDescription<DCArray<Ptr<AnimationValueInterfaceBase>>>,
                       MetaMemberDescription::eFlag_NotSerialised},
                      {"mToolProps", offsetof(Animation, mToolProps), &GetMetaClassDescription<ToolProps>,
                       kAnimationToolPropsFlags},
                  });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &AnimationGetLength, nullptr},
                         {eMetaOpId_StateCrc, &AnimationStateCrc, nullptr},
                         {eMetaOpId_AttachToController, &AnimationAttachToController, nullptr},
                         {eMetaOpId_SetObjectName, &AnimationSetObjectName, nullptr},
                         {eMetaOpId_Serialize, &AnimationSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &MetaOperation_SerializeCompleteDefault, nullptr},
                         {eMetaOpId_HandleObjectSet, &AnimationHandleObjectSet, nullptr},
                     });
}

} // namespace

META_DESCRIPTION_GETTER(Animation, &DescribeAnimation)
