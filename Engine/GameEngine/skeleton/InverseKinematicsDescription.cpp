// The descriptions of the IK resources: the two bases (not stored, no members), InverseKinematics
// ("ik": its base part and its target animation, stored member-wise; its length is the target
// animation's, 1 without one), InverseKinematicsAttach (length 1) and ParticleInverseKinematics
// ("ik", length 0); the three playable ones attach to a chore's controller. Then the modules' files.

#include <cstddef>

#include "address/ResourceConcreteLocation.h"
#include "animation/ChoreAttachRequest.h"
#include "meta/CastThroughView.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleLockDescriber.h"
#include "skeleton/InverseKinematics.h"
#include "skeleton/InverseKinematicsTypes.h"
#include "streams/MetaStreamSerializeDefault.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
constexpr uint32_t kIKNotStored = MetaClassDescription::eFlag_NotSerialised;

template <class T>
int32_t IKAttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        static_cast<T*>(pObj)->AttachToController(*static_cast<ChoreAttachRequest*>(pUserData));
    return eMetaOp_Succeed;
}

template <int32_t kTenths>
int32_t IKFixedLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<float>(kTenths) / 10.0f;
    return eMetaOp_Succeed;
}

int32_t InverseKinematicsLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    const Animation* target = static_cast<InverseKinematics*>(pObj)->mhTargetAnimation.GetObject();
    *static_cast<float*>(pUserData) = target != nullptr ? target->mLength : 1.0f;
    return eMetaOp_Succeed;
}

void DescribeInverseKinematicsBase(MetaClassDescription* d)
{
    BeginDescription(d, "InverseKinematicsBase", kIKNotStored, static_cast<int32_t>(sizeof(InverseKinematicsBase)),
                     &CastThroughViewObjectFunctions<InverseKinematicsBase, InverseKinematicsBase>::kTable);
}

void DescribeInverseKinematicsDerived(MetaClassDescription* d)
{
    BeginDescription(d, "InverseKinematicsDerived", kIKNotStored,
                     static_cast<int32_t>(sizeof(InverseKinematicsDerived)),
                     &CastThroughViewObjectFunctions<InverseKinematicsDerived, InverseKinematicsBase>::kTable);
}

void DescribeInverseKinematics(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[3];
    BeginDescription(d, "InverseKinematics", 0, static_cast<int32_t>(sizeof(InverseKinematics)),
                     &CastThroughViewObjectFunctions<InverseKinematics, InverseKinematicsBase>::kTable);
    d->mpExt = "ik";
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_InverseKinematicsDerived", BaseOffset<InverseKinematics, InverseKinematicsDerived>(),
                       &GetMetaClassDescription<InverseKinematicsDerived>, MetaMemberDescription::eFlag_BaseClass},
                      {"mhTargetAnimation", offsetof(InverseKinematics, mhTargetAnimation),
                       &GetMetaClassDescription<HandleLock<Animation>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_GetLength, &InverseKinematicsLength, nullptr},
                         {eMetaOpId_AttachToController, &IKAttachToController<InverseKinematics>, nullptr},
                     });
}

void DescribeInverseKinematicsAttach(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDescription(d, "InverseKinematicsAttach", 0, static_cast<int32_t>(sizeof(InverseKinematicsAttach)),
                     &CastThroughViewObjectFunctions<InverseKinematicsAttach, InverseKinematicsBase>::kTable);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_InverseKinematicsDerived", BaseOffset<InverseKinematicsAttach, InverseKinematicsDerived>(),
             &GetMetaClassDescription<InverseKinematicsDerived>, MetaMemberDescription::eFlag_BaseClass},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &IKFixedLength<10>, nullptr},
                         {eMetaOpId_AttachToController, &IKAttachToController<InverseKinematicsAttach>, nullptr},
                     });
}

void DescribeParticleInverseKinematics(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDescription(d, "ParticleInverseKinematics", 0, static_cast<int32_t>(sizeof(ParticleInverseKinematics)),
                     &CastThroughViewObjectFunctions<ParticleInverseKinematics, InverseKinematicsBase>::kTable);
    d->mpExt = "ik";
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_InverseKinematicsBase", BaseOffset<ParticleInverseKinematics, InverseKinematicsBase>(),
             &GetMetaClassDescription<InverseKinematicsBase>, MetaMemberDescription::eFlag_BaseClass},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &IKFixedLength<0>, nullptr},
                         {eMetaOpId_AttachToController, &IKAttachToController<ParticleInverseKinematics>, nullptr},
                     });
}

const MetaRegistrationRow kInverseKinematicsGetters[] = {
    {119, &DescribeMetaType<InverseKinematics>},
    {120, &DescribeMetaType<InverseKinematicsAttach>},
    {121, &DescribeMetaType<ParticleInverseKinematics>},
};

// The module files: a key set each, written through the property-set writer.
bool WriteIKModuleFile(const Ptr<ResourceConcreteLocation>& location, const char* name, PropertySet& keys)
{
    return WritePropertySetToLocation(location, String(name), keys);
}
} // namespace

META_DESCRIPTION_GETTER(InverseKinematicsBase, &DescribeInverseKinematicsBase)
META_DESCRIPTION_GETTER(InverseKinematicsDerived, &DescribeInverseKinematicsDerived)
META_DESCRIPTION_GETTER(InverseKinematics, &DescribeInverseKinematics)
META_DESCRIPTION_GETTER(InverseKinematicsAttach, &DescribeInverseKinematicsAttach)
META_DESCRIPTION_GETTER(ParticleInverseKinematics, &DescribeParticleInverseKinematics)

MetaClassDescription* InverseKinematicsBase::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<InverseKinematicsBase>();
}
MetaClassDescription* InverseKinematicsDerived::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<InverseKinematicsDerived>();
}
MetaClassDescription* InverseKinematics::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<InverseKinematics>();
}
MetaClassDescription* InverseKinematicsAttach::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<InverseKinematicsAttach>();
}
MetaClassDescription* ParticleInverseKinematics::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<ParticleInverseKinematics>();
}

#pragma GCC diagnostic pop

void ContributeInverseKinematicsMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kInverseKinematicsGetters);
}

void AddInverseKinematicsKeys(PropertySet& props)
{
    props.SetKeyValue(Symbol("Target Node"), Symbol("root"));
    props.SetKeyValue(Symbol("Chain Length"), int32_t{1});
    props.SetKeyValue(Symbol("Match Rotation"), false);
}

void AddInverseKinematicsAttachKeys(PropertySet& props)
{
    props.SetKeyValue(Symbol("Target Node"), Symbol("root"));
    props.SetKeyValue(Symbol("Chain Length"), int32_t{1});
    props.SetKeyValue(Symbol("Attach Agent"), Symbol("default"));
    props.SetKeyValue(Symbol("Attach Node"), Symbol("default"));
}

void AddParticleInverseKinematicsKeys(PropertySet& props)
{
    props.SetKeyValue(Symbol("Attach Agent"), Symbol("default"));
}

bool RegisterInverseKinematicsModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet keys;
    AddInverseKinematicsKeys(keys);
    return WriteIKModuleFile(location, "module_inversekinematics.prop", keys);
}

bool RegisterInverseKinematicsAttachModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet keys;
    AddInverseKinematicsAttachKeys(keys);
    return WriteIKModuleFile(location, "module_inversekinematicsattach.prop", keys);
}

bool RegisterParticleInverseKinematicsModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet keys;
    AddParticleInverseKinematicsKeys(keys);
    return WriteIKModuleFile(location, "module_particleinversekinematics.prop", keys);
}
