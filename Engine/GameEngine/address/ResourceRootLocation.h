#pragma once

// The root logical location "<>", where every lookup of a bare resource name starts: the resource
// sets map their locations into it by priority. Also the default location (where new resources go
// when a caller names none) and the resource lock that guards both.
//
// The root lookups (ResourceFindLocation in ResourceConcreteLocation.h, ResourceExistsAnywhere,
// the collectors and ResolveRootResourceAddress) find nothing while there is no root.

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

class CriticalSection;
class String;

// Name of the root location.
inline constexpr const char* kRootLocationName = "<>";

// The lock around the root pointer and the default location; never held while calling into a
// location except for the find inside ResourceExistsAnywhere.
CriticalSection& GetResourceLock();

// Makes the root once (nothing when it exists); DestroyRootLocation only forgets it: the object
// goes with ResourceLogicalLocation::ShutdownAll.
void CreateRootLocation();
void DestroyRootLocation();
Ptr<ResourceLogicalLocation> GetRootLocation();

// ResourceFindLocation under the resource lock: whether any location the root sees holds the name.
bool ResourceExistsAnywhere(const Symbol& name);
// The root's collecting queries (pattern null: every name). True whatever the root answered.
bool GetRootResourceNames(ResourceFileNameSet& out, const String* pattern = nullptr);
bool GetRootResourceNameSymbols(ResourceNameSet& out, const String* pattern = nullptr);
bool GetRootResourceLocations(ResourceLocationMap& out, const String* pattern = nullptr);
bool GetRootResourceAddresses(ResourceAddressMap& out, const String* pattern = nullptr);
// The name's address as the root resolves it; the empty address when nothing holds it.
ResourceAddress ResolveRootResourceAddress(const Symbol& name);

// The default location is kept as a plain pointer (no reference held); Set drops the passed one.
void SetDefaultLocation(Ptr<ResourceConcreteLocation> location);
Ptr<ResourceConcreteLocation> GetDefaultLocation();
// A location being deleted stops being the default, so that no caller is handed a dead one.
void ForgetDefaultLocation(ResourceConcreteLocation* location);
