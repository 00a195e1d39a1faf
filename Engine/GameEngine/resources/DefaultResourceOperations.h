#pragma once

// The engine defaults of the resource operations of a type (used when the type registers none):
// finding, testing and reading a resource (MetaOperation_GetResourceInfo), writing it
// (MetaOperation_Save, also asynchronously), registering and resetting the members flagged as
// embedded resources while the object is attached to its record (MetaOperation_HandleObjectSet
// and MetaOperation_HandleObjectCleared) and deleting an object (MetaOperation_DeleteObject).
// The Run* helpers perform an operation with its default, so every caller shares one path.

#include "core/jobs/CallbackQueues.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>

class HandleObjectInfo;
struct ResourceSaveRequest;

MetaOperationFn OpenResourceForInfo;
MetaOperationFn SaveResourceToLocation;
MetaOperationFn RegisterEmbeddedResources;
MetaOperationFn UnregisterEmbeddedResources;
MetaOperationFn DeleteObjectDefault;

// Serialises the object into a write stream of the request's location on the calling thread and
// finishes the copy in a job; completion(object) is then delivered through the main thread's
// callback queue, reachable through the token. A completion still pending on the token is
// cancelled first. True when the write was started.
bool SaveResourceToLocationAsync(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                 ResourceSaveRequest* pRequest, CallbackToken* pToken, CompletionCallback completion);

// The Symbol of "\"<record name CRC>:<member name>\" Embedded Resource".
Symbol EmbeddedResourceName(Symbol recordName, const char* memberName);

int32_t RunHandleObjectSet(void* pObj, MetaClassDescription* pType, HandleObjectInfo* pRecord);
int32_t RunHandleObjectCleared(void* pObj, MetaClassDescription* pType, HandleObjectInfo* pRecord);
int32_t RunDeleteObject(void* pObj, MetaClassDescription* pType);
