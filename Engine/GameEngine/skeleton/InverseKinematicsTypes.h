#pragma once

// The type names and descriptions of the IK resources, their registration rows and their modules'
// key sets.

#include "meta/MetaFwd.h"

class InverseKinematicsBase;
class InverseKinematicsDerived;
class InverseKinematics;
class InverseKinematicsAttach;
class ParticleInverseKinematics;
class PropertySet;

constexpr const char* MetaTypeNameOf(MetaTypeTag<InverseKinematicsBase>)
{
    return "InverseKinematicsBase";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<InverseKinematicsDerived>)
{
    return "InverseKinematicsDerived";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<InverseKinematics>)
{
    return "InverseKinematics";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<InverseKinematicsAttach>)
{
    return "InverseKinematicsAttach";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleInverseKinematics>)
{
    return "ParticleInverseKinematics";
}
template <>
MetaClassDescription* GetMetaClassDescription<InverseKinematicsBase>();
template <>
MetaClassDescription* GetMetaClassDescription<InverseKinematicsDerived>();
template <>
MetaClassDescription* GetMetaClassDescription<InverseKinematics>();
template <>
MetaClassDescription* GetMetaClassDescription<InverseKinematicsAttach>();
template <>
MetaClassDescription* GetMetaClassDescription<ParticleInverseKinematics>();

// The IK resources' descriptions, contributed to the master registration.
void ContributeInverseKinematicsMetaTypes();

// The keys of "module_inversekinematics.prop", "module_inversekinematicsattach.prop" and
// "module_particleinversekinematics.prop" with their defaults.
void AddInverseKinematicsKeys(PropertySet& props);
void AddInverseKinematicsAttachKeys(PropertySet& props);
void AddParticleInverseKinematicsKeys(PropertySet& props);
