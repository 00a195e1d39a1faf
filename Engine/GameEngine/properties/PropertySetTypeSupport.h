#pragma once

// How property sets appear to the type descriptions: the descriptions of PropertySet, its key
// records, values and parent entries and of the containers built on them, and the routines the
// property set code shares with them.

#include "properties/PropertySet.h"

class HandleObjectInfo;

constexpr const char* MetaTypeNameOf(MetaTypeTag<PropertyValue>)
{
    return "PropertyValue";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PropertySet::KeyInfo>)
{
    return "PropertySet::KeyInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<PropertyValue>();
template <>
MetaClassDescription* GetMetaClassDescription<PropertySet::KeyMap>();
template <>
MetaClassDescription* GetMetaClassDescription<PropertySet::KeyInfo>();

// The type's equivalence (or the engine default) on two values of one type.
bool MetaEquals(const void* pValue, MetaClassDescription* pType, const void* pOther);

// Whether the record is a resource record the object cache keeps: it exists, is not temporary and
// does not come from a bundle.
bool IsCachedResourceRecord(HandleObjectInfo* pRecord);

// Start-up: builds the descriptions of the property types and their containers and adds the
// stream operations of those containers.
void RegisterPropertySetTypes();
