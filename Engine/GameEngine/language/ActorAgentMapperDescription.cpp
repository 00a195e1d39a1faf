// The description of the actor mapper: extension "aam", members mActorAgentMap and mActionActors in
// stored order; operations 4 and 16 succeed and do nothing, naming it (22) succeeds without storing
// the name; then its typed handle with the handle types of the master registration.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "language/ActorAgentMapper.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"

namespace
{
constexpr int32_t kActorMapperNoOpOperationA = 4;
constexpr int32_t kActorMapperNoOpOperationB = 16;

int32_t ActorMapperAnswersSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeActorAgentMapper(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[3];
    BeginDescription<ActorAgentMapper>(d, "ActorAgentMapper");
    d->mpExt = "aam";
    AddMemberRows(
        d, sMembers,
        {
            {"mActorAgentMap", offsetof(ActorAgentMapper, mActorAgentMap), &GetMetaClassDescription<PropertySet>},
            {"mActionActors", offsetof(ActorAgentMapper, mActionActors), &GetMetaClassDescription<Set<String>>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {kActorMapperNoOpOperationA, &ActorMapperAnswersSuccess, nullptr},
                         {kActorMapperNoOpOperationB, &ActorMapperAnswersSuccess, nullptr},
                         {eMetaOpId_SetObjectName, &ActorMapperAnswersSuccess, nullptr},
                     });
}
#pragma GCC diagnostic pop

void DescribeActorAgentMapperAndHandle()
{
    GetMetaClassDescription<ActorAgentMapper>();
    GetMetaClassDescription<Handle<ActorAgentMapper>>();
    RegisterCreateAnimMixerOp<ActorAgentMapper>();
}

constexpr int32_t kActorMapperHandlePosition = 1;
const MetaRegistrationRow kActorAgentMapperGroups[] = {
    {kActorMapperHandlePosition, &DescribeActorAgentMapperAndHandle},
};
} // namespace

META_DESCRIPTION_GETTER(ActorAgentMapper, &DescribeActorAgentMapper)

void RegisterActorAgentMapperTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kActorAgentMapperGroups);
    RegisterMetaTypes();
}
