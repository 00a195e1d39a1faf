#pragma once

// What saving a store and saving a page share: asking the disk budget for room, writing through
// the stream jobs (or at once where no job workers run), and waiting for a pending write.

#include <cstdint>

#include "core/jobs/CallbackQueues.h"
#include "meta/MetaFwd.h"

class EventStorageBudget;
class String;
class Symbol;
struct ResourceSaveRequest;

// Waits until the write behind the token has finished and its completion has run.
void WaitForSaveToken(CallbackToken& token);
// The bytes of the object's binary stored form, written into a memory stream of that name.
uint64_t MeasureStoredBytes(void* pObj, MetaClassDescription* pType, Symbol streamName);
// Saves the object where the request says. With a budget, room for the stored size is asked first
// under fileName (a refusal fails without writing) and the size is recorded after the write; the
// bytes measured are the bytes written, the object being serialised once.
bool SaveEventResource(void* pObj, MetaClassDescription* pType, ResourceSaveRequest& request, CallbackToken& token,
                       CompletionCallback completion, EventStorageBudget* budget, const String& fileName);
