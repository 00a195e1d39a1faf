// The descriptions of the input mapper resource ("imap": its name, then its mappings) and of one
// mapping (code, event type, function name, controller override; the cached script references and
// the engine delegates are run-time state and not described), and the typed handle of mappers.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "app/input/InputMapper.h"
#include "app/input/InputMapperContainers.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStreamSerializeDefault.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The offsets of the mapper's stored members, which are private.
struct InputMapperDescriptionAccess
{
    static constexpr size_t kNameOffset = offsetof(InputMapper, mName);
    static constexpr size_t kMappedEventsOffset = offsetof(InputMapper, mMappedEvents);

    static void SetHandleObjectInfo(void* pObj, HandleObjectInfo* pInfo)
    {
        static_cast<InputMapper*>(pObj)->mpHandleObjectInfo = pInfo;
    }
};

namespace
{

// An operation mappers register that has nothing to do and always succeeds.
constexpr int32_t kInputMapperOperationWithoutEffect = 16;

// The default member-wise serialiser; anything but success is a failure.
int32_t InputMapperSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext, void* pUserData)
{
    return MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData) == eMetaOp_Succeed ? eMetaOp_Succeed
                                                                                               : eMetaOp_Fail;
}

int32_t InputMapperSetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        static_cast<InputMapper*>(pObj)->SetName(*static_cast<const String*>(pUserData));
    return eMetaOp_Succeed;
}

// After the default registration of embedded resources, the mapper remembers its record: an active
// mapper holds a lock on it so that it stays loaded.
int32_t InputMapperHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                   void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        InputMapperDescriptionAccess::SetHandleObjectInfo(pObj, static_cast<HandleObjectInfo*>(pUserData));
    return result;
}

int32_t InputMapperSucceeds(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeInputEventMapping(MetaClassDescription* d)
{
    using M = InputMapper::EventMapping;
    static MetaMemberDescription sMembers[4];
    BeginDescription<M>(d, "InputMapper::EventMapping");
    AddMemberRows(
        d, sMembers,
        {
            {"mInputCode", offsetof(M, mInputCode), &GetMetaClassDescription<int32_t>, 0x40},
            {"mEvent", offsetof(M, mEvent), &GetMetaClassDescription<int32_t>, 0x40},
            {"mScriptFunction", offsetof(M, mScriptFunction), &GetMetaClassDescription<String>},
            {"mControllerIndexOverride", offsetof(M, mControllerIndexOverride), &GetMetaClassDescription<int32_t>},
        });
}

void DescribeInputMapper(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[4];
    BeginDescription<InputMapper>(d, "InputMapper");
    d->mpExt = "imap";
    AddMemberRows(d, sMembers,
                  {
                      {"mName", InputMapperDescriptionAccess::kNameOffset, &GetMetaClassDescription<String>},
                      {"mMappedEvents", InputMapperDescriptionAccess::kMappedEventsOffset,
                       &GetMetaClassDescription<DCArray<InputMapper::EventMapping>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &InputMapperSerialize, nullptr},
                         {eMetaOpId_SetObjectName, &InputMapperSetObjectName, nullptr},
                         {eMetaOpId_HandleObjectSet, &InputMapperHandleObjectSet, nullptr},
                         {kInputMapperOperationWithoutEffect, &InputMapperSucceeds, nullptr},
                     });
}

void DescribeInputMapperHandleTypes()
{
    GetMetaClassDescription<InputMapper>();
    GetMetaClassDescription<Handle<InputMapper>>();
    RegisterCreateAnimMixerOp<InputMapper>();
}

// The mapping's place in the master registration order.
constexpr int32_t kInputEventMappingPosition = 118;
const MetaRegistrationRow kInputMapperGetters[] = {
    {kInputEventMappingPosition, &DescribeMetaType<InputMapper::EventMapping>},
};
constexpr int32_t kInputMapperHandlePosition = 1;
const MetaRegistrationRow kInputMapperGroups[] = {
    {kInputMapperHandlePosition, &DescribeInputMapperHandleTypes},
};

} // namespace

META_DESCRIPTION_GETTER(InputMapper::EventMapping, &DescribeInputEventMapping)
META_DESCRIPTION_GETTER(InputMapper, &DescribeInputMapper)

#pragma GCC diagnostic pop

void RegisterInputMapperTypes()
{
    RegisterInputMapperContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kInputMapperGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kInputMapperGroups);
    RegisterMetaTypes();
}
