#pragma once

// The engine defaults of the resource operations of a type (used when the type registers none):
// finding, testing and reading a resource (MetaOperation_GetResourceInfo), writing it
// (MetaOperation_Save, also asynchronously), registering and resetting the members flagged as
// embedded resources while the object is attached to its record (MetaOperation_HandleObjectSet
// and MetaOperation_HandleObjectCleared), deleting a resource at its location
// (MetaOperation_DeleteResource) and deleting an object (MetaOperation_DeleteObject).
// CopyResourceToLocation is the shared copy of a resource's stream between locations that types
// run as their MetaOperation_CopyResource.
// The Run* helpers perform an operation with its default, so every caller shares one path.

#include "core/jobs/CallbackQueues.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>

class HandleObjectInfo;
struct ResourceSaveRequest;
struct ResourceDeleteRequest;

MetaOperationFn OpenResourceForInfo;
MetaOperationFn SaveResourceToLocation;
MetaOperationFn RegisterEmbeddedResources;
MetaOperationFn UnregisterEmbeddedResources;
MetaOperationFn DeleteResourceAtLocation;
MetaOperationFn CopyResourceToLocation;
MetaOperationFn DeleteObjectDefault;

// Serialises the object into a write stream of the request's location on the calling thread and
// finishes the copy in a job; completion(object) is then delivered through the main thread's
// callback queue, reachable through the token. A completion still pending on the token is
// cancelled first. True when the write was started.
bool SaveResourceToLocationAsync(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                 ResourceSaveRequest* pRequest, CallbackToken* pToken, CompletionCallback completion);

class DataStream;

// Writes bytes already in their stored form (what closing a meta stream gave) as the request's
// resource, as SaveResourceToLocation writes a serialised object. True when every byte was written.
bool SaveStoredBytesToLocation(const Ptr<DataStream>& bytes, ResourceSaveRequest* pRequest);
// The same write finished by a copy job, reported like SaveResourceToLocationAsync's: completion(pObj)
// through the main thread's callback queue, reachable through the token (a completion still pending
// on it is cancelled first). True when the write was started.
bool SaveStoredBytesToLocationAsync(const Ptr<DataStream>& bytes, ResourceSaveRequest* pRequest, CallbackToken* pToken,
                                    CompletionCallback completion, void* pObj);

struct ResourceCopyRequest;

// Reads a new object of the type from the stream into the request (its new object, which stays
// there for the caller), names it after the target and saves it into the target location. 1 when
// the object was read (a failed save does not change that); 0 otherwise, and then nothing is
// written at the target, so a stored resource there is never replaced by an object never read.
int32_t CopyResourceFromStream(const Ptr<DataStream>& stream, MetaClassDescription* pType,
                               ResourceCopyRequest* pRequest);

// The name text a location gives a resource (the file-name part of what it stores it as), empty when
// the location keeps no text for the name.
class ResourceConcreteLocation;
String LoadedResourceNameText(ResourceConcreteLocation* pLocation, const Symbol& name);
// Gives a newly made object the name text of its resource (MetaOperation_SetObjectName), before it is
// read, so that what its read works out from the name sees it; nothing for an empty text.
void NameNewResourceObject(void* pObj, MetaClassDescription* pType, const String& nameText);

// The Symbol of "\"<record name CRC>:<member name>\" Embedded Resource".
Symbol EmbeddedResourceName(Symbol recordName, const char* memberName);

int32_t RunHandleObjectSet(void* pObj, MetaClassDescription* pType, HandleObjectInfo* pRecord);
int32_t RunHandleObjectCleared(void* pObj, MetaClassDescription* pType, HandleObjectInfo* pRecord);
int32_t RunDeleteResource(MetaClassDescription* pType, ResourceDeleteRequest* pRequest);
int32_t RunDeleteObject(void* pObj, MetaClassDescription* pType);
